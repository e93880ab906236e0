/*
 * Paints the hazards and scenery props with vector shapes and registers them with the atlas
 * builder. HazardArt::Paint gives each sprite a name, a size, a pivot and a painter; a painter
 * gets a canvas and lays out its shapes from that canvas's width and height. Later shapes cover
 * earlier ones, so the order of drawing inside a painter is its layering. Animated sprites take a
 * frame number, and random details come from generators local to their painter, so they share no
 * state.
 */
#include "game/art/HazardArt.h"

#include <cmath>
#include <string>

#include "game/art/ArtKit.h"

namespace game::art {

namespace {

constexpr float kPi = static_cast<float>(M_PI);
// Sizes as floats, so that halves and fractions in the layouts are not cut to whole pixels.
float W(const Canvas& c) { return static_cast<float>(c.Width()); }
float H(const Canvas& c) { return static_cast<float>(c.Height()); }

// Only sets the paint; the caller still fills or strokes. The two points choose the direction of
// the shine: left to right across a spike, top to bottom on the axe blade.
void Steel(Canvas& c, float x0, float y0, float x1, float y1) {
    c.SetLinearGradient(x0, y0, x1, y1, {{0, Lighter(ink::kSteel, 0.4f)}, {0.5f, ink::kSteel}, {1, ink::kIron}});
}

// --- mole and projectiles ---

void PaintMole(Canvas& c) {
    const float w = W(c), h = H(c), cx = w / 2;
    const Color fur = Hex(0x8a6a58), belly = Hex(0xc9a58c);
    c.Ellipse(cx, h * 0.55f, w * 0.4f, h * 0.45f);
    c.FillStroke(fur, ink::kOutline, ink::kLine);
    c.Ellipse(cx - 4, h * 0.7f, w * 0.22f, h * 0.25f);
    c.SetColor(belly);
    c.Fill();
    // The gloss goes on after the belly but before the face, so eyes, nose and claws stay
    // unveiled.
    Gloss(c, cx - w * 0.4f, h * 0.1f, w * 0.8f, h * 0.8f);
    // It faces left, towards the worm.
    Eye(c, cx - 18, h * 0.35f, 9, -0.4f, 0.1f);
    // Both eyes pass a negative lookX, since the default of Eye looks right.
    Eye(c, cx + 6, h * 0.35f, 9, -0.4f, 0.1f);
    c.Ellipse(cx - 30, h * 0.5f, 11, 8);
    c.FillStroke(ink::kPink, ink::kOutline, 2);
    for (float dx : {-22.0f, 14.0f}) {  // claws
        c.Ellipse(cx + dx, h * 0.82f, 12, 8);
        c.FillStroke(belly, ink::kOutline, 2);
    }
}

void PaintMoleHole(Canvas& c) {
    c.Ellipse(W(c) / 2, H(c) / 2, W(c) / 2 - 3, H(c) / 2 - 3);
    // The gradient is circular while the hole is flat: on the 150 x 44 canvas it runs out to 75
    // px, but the top edge is only 19 px from the centre. The lighter rim therefore shows at the
    // left and right ends.
    c.SetRadialGradient(W(c) / 2, H(c) / 2, 2, W(c) / 2, {{0, Hex(0x1a1220)}, {1, Hex(0x3d2a2a)}});
    // Fill(true) keeps the path, so the stroke below outlines the same ellipse without laying it
    // again. The other painters rely on this too wherever a gradient fill is followed by an
    // outline.
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
}

void PaintMound(Canvas& c) {
    const float w = W(c), h = H(c);
    c.NewPath();
    c.MoveTo(4, h - 2);
    c.CurveTo(10, h * 0.2f, w * 0.3f, 4, w * 0.34f, h * 0.5f);
    // This curve joins two humps with a dip. With h = 60 it starts and ends at y = 30 and sinks to
    // about 41 in the middle, because its control points lie at 45.
    c.CurveTo(w * 0.45f, h * 0.75f, w * 0.55f, h * 0.75f, w * 0.66f, h * 0.5f);
    c.CurveTo(w * 0.7f, 4, w - 10, h * 0.2f, w - 4, h - 2);
    c.ClosePath();
    c.FillStroke(ink::kDirt, ink::kOutline, ink::kLine);
    // A generator of its own: adding or dropping a draw here moves the crumbs of this mound and
    // nothing in another sprite.
    Rng rng(700);
    for (int i = 0; i < 6; ++i) {
        c.Circle(rng.Range(16, w - 16), rng.Range(h * 0.55f, h - 8), rng.Range(2, 4));
        c.SetColor(Darker(ink::kDirt, 0.3f));
        c.Fill();
    }
}

void PaintStones(Canvas& c) {
    const float w = W(c), h = H(c);
    Rng rng(710);
    // Positions are fixed and only size and tint are random, so the pile keeps its shape. The
    // three lower stones come first and the two upper ones are painted over them.
    const float xs[] = {0.22f, 0.5f, 0.78f, 0.36f, 0.64f};
    const float ys[] = {0.72f, 0.7f, 0.74f, 0.38f, 0.4f};
    for (int i = 0; i < 5; ++i) {
        c.Ellipse(w * xs[i], h * ys[i], rng.Range(16, 22), rng.Range(12, 15));
        c.FillStroke(Mix(ink::kStone, ink::kDirt, rng.Range(0, 0.4f)), ink::kOutline, 2.5f);
    }
}

void PaintBullet(Canvas& c) {  // points left
    const float w = W(c), h = H(c);
    c.NewPath();
    c.MoveTo(w - 4, 3);
    c.LineTo(w * 0.45f, 3);
    // The second control point equals the end point, so the curve arrives at a slant instead of
    // upright, and with its mirror image below makes a pointed nose. The two curves must stay
    // mirrored about h / 2.
    c.CurveTo(8, 3, 3, h / 2, 3, h / 2);
    c.CurveTo(3, h / 2, 8, h - 3, w * 0.45f, h - 3);
    c.LineTo(w - 4, h - 3);
    c.ClosePath();
    c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kGold, 0.4f)}, {1, Hex(0xd08a1a)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(2.5f);
    c.Rect(w - 12, 3, 3, h - 6);
    c.SetColor(WithAlpha(ink::kOutline, 0.6f));
    c.Fill();
}

void PaintBone(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(10, h / 2 - 5, w - 20, 10, 5);
    // Two knobs at either end, 6 px above and below the middle with radius 7, so they overlap and
    // form the notched ends. Shaft and knobs gather in one path and are painted together.
    for (float x : {12.0f, w - 12}) {
        c.Circle(x, h / 2 - 6, 7);
        c.Circle(x, h / 2 + 6, 7);
    }
    c.FillStroke(Hex(0xf6eedb), ink::kOutline, 2.5f);
}

void PaintPlasma(Canvas& c) {
    const float w = W(c), h = H(c);
    c.Circle(w / 2, h / 2, w / 2 - 1);
    // The glow fades to transparent blue at w / 2, one pixel outside the circle, so almost no edge
    // is left to see. The solid core is painted over it afterwards.
    c.SetRadialGradient(w / 2, h / 2, 2, w / 2, {{0, ink::kWhite}, {0.35f, ink::kCyan}, {1, WithAlpha(ink::kBlue, 0)}});
    c.Fill();
    c.Circle(w / 2, h / 2, w * 0.22f);
    c.FillStroke(ink::kWhite, ink::kCyan, 2);
}

void PaintRay(Canvas& c, int frame) {  // trails to the right of the orb
    const float w = W(c), h = H(c);
    // The frame is part of the seed, so the bolt has a different zigzag in each frame yet the same
    // one whenever that frame is painted again.
    Rng rng(720 + static_cast<uint32_t>(frame));
    c.RoundedRect(0, h / 2 - 5, w, 10, 5);
    c.SetLinearGradient(0, 0, w, 0, {{0, WithAlpha(ink::kCyan, 0.9f)}, {1, WithAlpha(ink::kCyan, 0.1f)}});
    c.Fill();
    // The first point is fixed at the middle of the left edge, where the sprite's pivot is, so the
    // bolt stays attached there while the rest jumps about. On a 220 x 30 canvas the ten steps are
    // 22 px long and swing at most 12 px, which leaves room for the line width.
    c.MoveTo(0, h / 2);
    for (int i = 1; i <= 10; ++i) c.LineTo(static_cast<float>(i) * w / 10, h / 2 + rng.Range(-h * 0.4f, h * 0.4f));
    c.SetColor(WithAlpha(ink::kWhite, 0.9f));
    c.Stroke(2.5f);
}

void PaintMoleGun(Canvas& c) {  // a little blaster held by the mole, muzzle left
    const float w = W(c), h = H(c);
    c.RoundedRect(8, h * 0.2f, w - 16, h * 0.4f, 8);
    Steel(c, 0, h * 0.2f, 0, h * 0.6f);
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    // The grip starts at half height, inside the body that ends at 0.6, and is painted later so
    // that it covers the body's lower outline at the joint.
    c.RoundedRect(w * 0.55f, h * 0.5f, 14, h * 0.42f, 5);
    c.FillStroke(ink::kWood, ink::kOutline, ink::kLine);
    c.RoundedRect(2, h * 0.25f, 12, h * 0.3f, 3);
    c.FillStroke(ink::kIron, ink::kOutline, 2);
}

// --- axe ---

void PaintAxeMount(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(4, 4, w - 8, h * 0.4f, 8);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
    // The hub's centre at 0.62 of the height is also the pivot given in HazardArt::Paint. Move one
    // and the other must follow, or the sprite will no longer sit on its hub.
    c.Circle(w / 2, h * 0.62f, h * 0.3f);
    Steel(c, 0, h * 0.3f, 0, h);
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    c.Circle(w / 2, h * 0.62f, 6);
    c.SetColor(ink::kOutline);
    c.Fill();
}

void PaintAxeHandle(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(w / 2 - 8, 2, 16, h - 4, 8);
    c.SetLinearGradient(w / 2 - 8, 0, w / 2 + 8, 0, {{0, Lighter(ink::kWood, 0.2f)}, {1, Darker(ink::kWood, 0.25f)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    // Bands every 60 px, stopping short of the rounded end: at a height of 300 they start at 30,
    // 90, 150, 210 and 270.
    for (float y = 30; y < h - 20; y += 60) {
        c.RoundedRect(w / 2 - 10, y, 20, 10, 3);
        c.FillStroke(ink::kRed, ink::kOutline, 2);
    }
}

void PaintAxeBlade(Canvas& c) {  // a double crescent hanging under the handle's end
    const float w = W(c), h = H(c), cx = w / 2;
    c.NewPath();
    c.MoveTo(cx - 14, 10);
    c.CurveTo(cx - 40, 14, cx - w / 2 + 4, 20, cx - w / 2 + 6, h * 0.5f);
    // The left crescent runs down from the top, the right one back up, as mirror images about cx.
    // The straight joins between them, 28 px wide, vanish under the 32 px collar painted last.
    c.CurveTo(cx - w / 2 + 4, h - 20, cx - 40, h - 14, cx - 14, h - 10);
    c.LineTo(cx + 14, h - 10);
    c.CurveTo(cx + 40, h - 14, cx + w / 2 - 4, h - 20, cx + w / 2 - 6, h * 0.5f);
    c.CurveTo(cx + w / 2 - 4, 20, cx + 40, 14, cx + 14, 10);
    c.ClosePath();
    Steel(c, 0, 0, 0, h);
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    // Bright cutting edges.
    for (float s : {-1.0f, 1.0f}) {
        // s mirrors the stroke to both sides. It lies inside the dark outline and starts and ends
        // 28 px from top and bottom, so the bright line does not cover the outline.
        c.MoveTo(cx + s * (w / 2 - 14), 28);
        c.CurveTo(cx + s * (w / 2 - 8), h * 0.5f, cx + s * (w / 2 - 8), h * 0.5f, cx + s * (w / 2 - 14), h - 28);
        c.SetColor(ink::kWhite);
        c.Stroke(4);
    }
    c.RoundedRect(cx - 16, 4, 32, h - 8, 8);
    c.FillStroke(ink::kRed, ink::kOutline, ink::kLine);
    c.Circle(cx, h / 2, 7);
    c.FillStroke(ink::kGold, ink::kOutline, 2);
}

// --- crane ---

void Lattice(Canvas& c, float x, float y, float w, float h, bool vertical, Color col) {
    c.Rect(x, y, w, h);
    c.SetColor(WithAlpha(col, 0.25f));
    c.Fill();
    c.NewPath();
    const float cell = vertical ? w : h;
    const float length = vertical ? h : w;
    // The half pixel of slack keeps a last cell that fits exactly from being lost to float
    // rounding. The tower's 70 x 476 lattice gets 6 cells and leaves 56 px unbraced; the arm's 570
    // x 40 gets 14 and leaves 10.
    for (float t = 0; t + cell <= length + 0.5f; t += cell) {
        if (vertical) {
            c.MoveTo(x, y + t);
            c.LineTo(x + w, y + t + cell);
            c.MoveTo(x + w, y + t);
            c.LineTo(x, y + t + cell);
            c.MoveTo(x, y + t);
            c.LineTo(x + w, y + t);
        } else {
            c.MoveTo(x + t, y);
            c.LineTo(x + t + cell, y + h);
            c.MoveTo(x + t, y + h);
            c.LineTo(x + t + cell, y);
            c.MoveTo(x + t, y);
            c.LineTo(x + t, y + h);
        }
    }
    c.SetColor(col);
    c.Stroke(4);
    c.Rect(x, y, w, h);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
}

void PaintCraneTower(Canvas& c) {
    const float w = W(c), h = H(c);
    Lattice(c, 10, 0, w - 20, h - 24, true, ink::kYellow);
    c.RoundedRect(2, h - 26, w - 4, 24, 6);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
}

void PaintCraneArm(Canvas& c) {  // reaches right from its root at the left
    const float w = W(c), h = H(c);
    Lattice(c, 40, h * 0.25f, w - 50, h * 0.5f, false, ink::kYellow);
    // The lattice starts at x = 40 and the cab reaches to 72, so the cab must come second to hide
    // the girder's root.
    c.RoundedRect(2, 4, 70, h - 8, 10);  // cab
    c.FillStroke(ink::kOrange, ink::kOutline, ink::kLine);
    c.RoundedRect(12, 12, 36, h * 0.4f, 5);
    c.FillStroke(Hex(0xbfe8ff), ink::kOutline, 2);
    c.Circle(w - 20, h / 2, 10);
    c.FillStroke(ink::kIron, ink::kOutline, 2);
}

void PaintCraneRope(Canvas& c) {
    // The strip looks the same along its whole height and has no outlined ends, so drawing it
    // longer or shorter does not change its look.
    c.Rect(W(c) / 2 - 2, 0, 4, H(c));
    c.SetColor(ink::kOutline);
    c.Fill();
}

void PaintCraneHook(Canvas& c) {
    const float w = W(c), h = H(c), cx = w / 2;
    c.RoundedRect(cx - 16, 2, 32, 22, 6);
    c.FillStroke(ink::kYellow, ink::kOutline, ink::kLine);
    c.MoveTo(cx, 24);
    c.LineTo(cx, h * 0.55f);
    // The arc's centre is 10 px left of the shank and its radius is 10, so it starts exactly where
    // the line ended, then bends through the bottom and up on the left.
    c.Arc(cx - 10, h * 0.55f, 10, 0, kPi);
    c.SetColor(ink::kOutline);
    c.Stroke(10);
    // The same path is laid again for a thinner steel stroke. A 5 px line over a 10 px one leaves
    // 2.5 px of dark outline on both sides.
    c.MoveTo(cx, 24);
    c.LineTo(cx, h * 0.55f);
    c.Arc(cx - 10, h * 0.55f, 10, 0, kPi);
    Steel(c, 0, 0, w, 0);
    c.Stroke(5);
}

// The kind is the index into the name and size tables in HazardArt::Paint, so the cases must stay
// in the order of those tables. Kind 5, like any number without a case, takes the default branch.
void PaintCargo(Canvas& c, int kind) {
    const float w = W(c), h = H(c);
    switch (kind) {
        case 0: {  // wooden crate
            c.RoundedRect(4, 4, w - 8, h - 8, 6);
            c.FillStroke(ink::kWood, ink::kOutline, ink::kLine);
            c.Rect(14, 14, w - 28, h - 28);
            c.SetColor(Darker(ink::kWood, 0.12f));
            c.Fill();
            c.MoveTo(14, 14);
            c.LineTo(w - 14, h - 14);
            c.MoveTo(w - 14, 14);
            c.LineTo(14, h - 14);
            c.SetColor(ink::kWood);
            c.Stroke(10);
            // The inner frame is outlined after the thick diagonal planks, so its thin line stays
            // visible across their ends.
            c.Rect(14, 14, w - 28, h - 28);
            c.SetColor(ink::kOutline);
            c.Stroke(2);
            break;
        }
        case 1: {  // barrel
            c.RoundedRect(6, 4, w - 12, h - 8, 16);
            // The brightest stop is at 0.4, left of the middle, and the right end is darker than
            // the left. This makes the flat shape look round and lit from the left.
            c.SetLinearGradient(6, 0, w - 6, 0, {{0, Darker(ink::kRed, 0.2f)}, {0.4f, Lighter(ink::kRed, 0.2f)}, {1, Darker(ink::kRed, 0.35f)}});
            c.Fill(true);
            c.SetColor(ink::kOutline);
            c.Stroke(ink::kLine);
            for (float y : {h * 0.28f, h * 0.72f}) {
                c.Rect(6, y - 4, w - 12, 8);
                c.FillStroke(ink::kIron, ink::kOutline, 2);
            }
            break;
        }
        case 2: {  // safe
            c.RoundedRect(4, 4, w - 8, h - 8, 8);
            c.SetLinearGradient(0, 0, 0, h, {{0, Hex(0x7d8aa0)}, {1, Hex(0x4c566a)}});
            c.Fill(true);
            c.SetColor(ink::kOutline);
            c.Stroke(ink::kLine);
            c.RoundedRect(14, 14, w - 28, h - 28, 6);
            c.SetColor(ink::kOutline);
            c.Stroke(2);
            c.Circle(w / 2, h / 2, 16);
            c.FillStroke(ink::kSteel, ink::kOutline, 2.5f);
            c.MoveTo(w / 2, h / 2);
            c.LineTo(w / 2, h / 2 - 11);
            c.SetColor(ink::kOutline);
            c.Stroke(3);
            break;
        }
        case 3: {  // anvil
            c.NewPath();
            c.MoveTo(4, 8);
            c.LineTo(w - 10, 8);
            c.CurveTo(w - 2, 8, w - 2, 26, w - 14, 28);
            // The outline narrows to a waist and widens again to the foot. At a width of 110 the
            // waist runs from about 35 to 75 px and the foot from 22 to 88.
            c.LineTo(w * 0.68f, 32);
            c.LineTo(w * 0.72f, h - 14);
            c.LineTo(w * 0.8f, h - 4);
            c.LineTo(w * 0.2f, h - 4);
            c.LineTo(w * 0.28f, h - 14);
            c.LineTo(w * 0.32f, 32);
            c.CurveTo(16, 30, 6, 24, 4, 8);
            c.ClosePath();
            c.SetLinearGradient(0, 0, 0, h, {{0, Hex(0x6c7488)}, {1, Hex(0x3a4050)}});
            c.Fill(true);
            c.SetColor(ink::kOutline);
            c.Stroke(ink::kLine);
            c.Rect(10, 10, w - 28, 5);
            c.SetColor(WithAlpha(ink::kWhite, 0.4f));
            c.Fill();
            break;
        }
        case 4: {  // stack of tyres
            for (int i = 0; i < 3; ++i) {
                // Built from the bottom up: with h = 90 the centres are at 72, 46 and 20. A tyre
                // is 28 px high but the step is 26, so each upper one overlaps the one below and
                // has to be painted later.
                const float y = h - 18 - static_cast<float>(i) * 26;
                c.Ellipse(w / 2, y, w / 2 - 4, 14);
                c.FillStroke(Hex(0x3a3a44), ink::kOutline, ink::kLine);
                c.Ellipse(w / 2, y - 3, w / 4, 5);
                c.SetColor(Hex(0x1e1e26));
                c.Fill();
            }
            break;
        }
        default: {  // pallet of bricks
            c.Rect(4, h - 14, w - 8, 10);
            c.FillStroke(ink::kWood, ink::kOutline, 2);
            const float bw = (w - 8) / 4, bh = (h - 18) / 3;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) {
                    // Odd rows shift by half a brick for the bond.
                    const float off = (row % 2) ? bw / 2 : 0;
                    float x = 4 + static_cast<float>(col) * bw + off;
                    float bwid = bw;
                    // The shift would push the last brick out of the pallet, so it is cut at the
                    // right edge. With w = 110 a brick is 25.5 px wide; the last one in row 1
                    // starts at 93.25 and keeps 12.75 px up to 106. Remains under 4 px are
                    // dropped.
                    if (x + bwid > w - 4) bwid = w - 4 - x;
                    if (bwid < 4) continue;
                    c.RoundedRect(x, 4 + static_cast<float>(row) * bh, bwid, bh, 3);
                    c.FillStroke(Hex(0xd0643c), ink::kOutline, 2);
                }
            c.Rect(4, 4, bw / 2, bh);
            c.FillStroke(Hex(0xd0643c), ink::kOutline, 2);
            break;
        }
    }
}

// --- floor hazards ---

void PaintSpikes(Canvas& c) {
    const float w = W(c), h = H(c);
    const int n = 4;
    const float sw = w / n;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * sw;
        c.Polygon({{x + 3, h - 2}, {x + sw / 2, 3}, {x + sw - 3, h - 2}});
        // The gradient is set again per spike from that spike's own left and right edge; one
        // gradient over the whole sprite would shade the four spikes differently.
        Steel(c, x, 0, x + sw, 0);
        c.Fill(true);
        c.SetColor(ink::kOutline);
        c.Stroke(ink::kLine);
        c.MoveTo(x + sw / 2 - 2, 12);
        c.LineTo(x + sw / 2 - 7, h - 10);
        c.SetColor(WithAlpha(ink::kWhite, 0.7f));
        c.Stroke(2.5f);
    }
}

void PaintSpikesBase(Canvas& c) {
    c.RoundedRect(2, 2, W(c) - 4, H(c) - 4, 5);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
    // On the 110 px plate this places rivets at 14, 40, 66 and 92; the limit keeps them off the
    // rounded right end.
    for (float x = 14; x < W(c) - 8; x += 26) {
        c.Circle(x, H(c) / 2, 3);
        c.SetColor(ink::kSteel);
        c.Fill();
    }
}

void PaintBelt(Canvas& c, int frame) {  // the tread moves left by a quarter of its period per frame
    const float w = W(c), h = H(c), r = h / 2 - 2;
    c.RoundedRect(2, 2, w - 4, h - 4, r);
    c.FillStroke(Hex(0x3a3f4c), ink::kOutline, ink::kLine);
    c.Save();
    c.RoundedRect(4, 4, w - 8, h - 8, r - 2);
    // The clip cuts the chevrons to the inside of the tread. It needs the Save and Restore around
    // it, or it would also apply to the wheels drawn later.
    c.Clip();
    // Over kBeltFrames frames the shift adds up to one whole period of 20 px, so the loop from the
    // last frame back to frame 0 shows no jump. Changing the period here is fine, but the chevron
    // spacing must stay equal to it.
    const float period = 20, shift = -static_cast<float>(frame) * period / HazardArt::kBeltFrames;
    // Starts a period before the shifted origin and ends a period past the right edge, so no gap
    // opens at either side as the pattern moves.
    for (float x = shift - period; x < w + period; x += period) {
        c.Polygon({{x, 4}, {x + 8, 4}, {x + 2, h / 2}, {x + 8, h - 4}, {x, h - 4}, {x - 6, h / 2}});
        c.SetColor(ink::kYellow);
        c.Fill();
    }
    c.Restore();
    for (float x : {r + 2, w - r - 2}) {
        c.Circle(x, h / 2, r * 0.55f);
        c.FillStroke(ink::kSteel, ink::kOutline, 2);
        c.Save();
        c.Translate(x, h / 2);
        // A quarter turn is spread over the frames. The cross looks the same after 90 degrees, so
        // the wheels loop as smoothly as the tread; the minus sign turns them anticlockwise,
        // matching a top side that runs left.
        c.Rotate(-static_cast<float>(frame) * kPi / 2 / HazardArt::kBeltFrames);
        c.MoveTo(-r * 0.45f, 0);
        c.LineTo(r * 0.45f, 0);
        c.MoveTo(0, -r * 0.45f);
        c.LineTo(0, r * 0.45f);
        // Only the laying of the cross needs the moved and turned axes. They are dropped before
        // the stroke, and the next wheel starts from plain canvas coordinates.
        c.Restore();
        c.SetColor(ink::kOutline);
        c.Stroke(2);
    }
}

void PaintRock(Canvas& c) {
    // Width serves for both axes, so the canvas has to be square. The 4 px margin leaves room for
    // half of the 6 px outline.
    const float w = W(c), cx = w / 2, r = w / 2 - 4;
    Rng rng(800);
    c.NewPath();
    const int steps = 72;
    for (int i = 0; i < steps; ++i) {
        const float a = static_cast<float>(i) / steps * 2 * kPi;
        // Two waves make the edge uneven. The factor stays between 0.90 and 1.00, so the rock does
        // not exceed r, and the whole numbers 5 and 11 bring the waves back to their start after a
        // full turn, closing the outline without a step.
        const float rr = r * (0.95f + 0.03f * std::sin(5 * a) + 0.02f * std::sin(11 * a + 1.0f));
        if (i == 0) c.MoveTo(cx + std::cos(a) * rr, cx + std::sin(a) * rr);
        else c.LineTo(cx + std::cos(a) * rr, cx + std::sin(a) * rr);
    }
    c.ClosePath();
    c.SetRadialGradient(cx - r * 0.3f, cx - r * 0.3f, r * 0.1f, r * 1.3f, {{0, Hex(0xb9b4c4)}, {1, Hex(0x6a6478)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(6);
    for (int i = 0; i < 9; ++i) {  // spots and cracks show the rolling
        // Angle and distance place the spot: at least 0.2 r from the centre, so that it visibly
        // circles when the sprite turns, and at most 0.75 r.
        const float a = rng.Range(0, 2 * kPi), d = rng.Range(0.2f, 0.75f) * r;
        const float x = cx + std::cos(a) * d, y = cx + std::sin(a) * d, s = rng.Range(14, 34);
        c.Ellipse(x, y, s, s * 0.7f);
        c.SetColor(WithAlpha(Hex(0x4e485c), 0.55f));
        c.Fill();
    }
    c.MoveTo(cx - r * 0.2f, cx - r * 0.7f);
    c.LineTo(cx, cx - r * 0.35f);
    c.LineTo(cx - r * 0.12f, cx - r * 0.05f);
    c.MoveTo(cx, cx - r * 0.35f);
    c.LineTo(cx + r * 0.25f, cx - r * 0.2f);
    c.SetColor(ink::kOutline);
    c.Stroke(5);
    c.Ellipse(cx + r * 0.45f, cx + r * 0.5f, r * 0.2f, r * 0.12f);
    c.SetColor(WithAlpha(ink::kLeaf, 0.8f));
    c.Fill();
}

void PaintRockSign(Canvas& c) {
    const float w = W(c), h = H(c);
    c.NewPath();
    c.MoveTo(w / 2, 8);
    c.LineTo(w - 8, h - 8);
    c.LineTo(8, h - 8);
    c.ClosePath();
    c.FillStroke(ink::kYellow, ink::kOutline, 8);
    c.Circle(w / 2 + 8, h * 0.64f, h * 0.17f);
    c.FillStroke(ink::kStone, ink::kOutline, 4);
    for (int i = 0; i < 3; ++i) {  // speed lines: it rolls left
        const float y = h * 0.55f + static_cast<float>(i) * 12;
        // The lines start just right of the stone: on the 160 px sign its outline ends near x =
        // 114 and they begin at 116. Trailing on the right is what makes the stone seem to move
        // left.
        c.MoveTo(w / 2 + 36, y);
        c.LineTo(w / 2 + 52, y);
    }
    c.SetColor(ink::kOutline);
    c.Stroke(4);
}

// --- scenery props ---

void PaintCyberBody(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(w * 0.3f, h - 30, w * 0.4f, 26, 6);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
    // With h = 160 the body ends at 128 and the foot starts at 130; their 3 px outlines meet
    // across the gap, so changing either height can separate them.
    c.RoundedRect(8, 8, w - 16, h - 40, 18);
    c.SetLinearGradient(0, 0, w, 0, {{0, Lighter(ink::kSteel, 0.3f)}, {1, ink::kIron}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    c.RoundedRect(w * 0.25f, h * 0.25f, w * 0.5f, h * 0.3f, 8);
    c.FillStroke(Hex(0x24304a), ink::kOutline, 2);
    for (int i = 0; i < 3; ++i) {
        c.Circle(w * 0.36f + static_cast<float>(i) * w * 0.14f, h * 0.4f, 5);
        c.SetColor(i == 1 ? ink::kCyan : (i == 0 ? ink::kRed : ink::kGreen));
        c.Fill();
    }
}

void PaintCyberHead(Canvas& c) {
    const float w = W(c), h = H(c);
    c.MoveTo(w / 2, 16);
    c.LineTo(w / 2, 4);
    c.SetColor(ink::kOutline);
    c.Stroke(3);
    c.Circle(w / 2, 6, 5);
    c.FillStroke(ink::kRed, ink::kOutline, 2);
    c.RoundedRect(6, 16, w - 12, h - 22, 16);
    c.FillStroke(ink::kSteel, ink::kOutline, ink::kLine);
    c.RoundedRect(14, 28, w - 28, h * 0.38f, 10);
    c.FillStroke(Hex(0x24304a), ink::kOutline, 2);
    for (float ex : {0.36f, 0.64f}) {
        // Half of the visor's height of 0.38 h is 0.19 h, which centres the eyes in it. Change
        // both together.
        c.Circle(w * ex, 28 + h * 0.19f, 7);
        c.SetColor(ink::kCyan);
        c.Fill();
    }
}

void PaintCyberArm(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(w / 2 - 9, 4, 18, h - 26, 9);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
    // The hand reaches 3 px over the arm's lower end and is painted second to hide the joint.
    c.Circle(w / 2, h - 14, 11);
    c.FillStroke(ink::kOrange, ink::kOutline, ink::kLine);
}

void PaintStego(Canvas& c) {  // a friendly stegosaurus facing left
    const float w = W(c), h = H(c);
    const Color skin = Hex(0x8bd06a), plate = ink::kOrange;
    for (int i = 0; i < 5; ++i) {
        // The plates shrink away from the middle one: the scale s is 0.64, 0.82, 1, 0.82, 0.64,
        // giving heights of 32, 41, 50, 41 and 32 px.
        const float x = w * 0.3f + static_cast<float>(i) * w * 0.1f, s = 1 - std::fabs(static_cast<float>(i) - 2) * 0.18f;
        c.Polygon({{x - 18 * s, h * 0.4f}, {x, h * 0.4f - 50 * s}, {x + 18 * s, h * 0.4f}});
        c.FillStroke(plate, ink::kOutline, ink::kLine);
    }
    c.NewPath();  // tail with spikes
    c.MoveTo(w * 0.75f, h * 0.45f);
    c.CurveTo(w * 0.9f, h * 0.45f, w * 0.95f, h * 0.35f, w - 6, h * 0.3f);
    c.CurveTo(w * 0.92f, h * 0.55f, w * 0.85f, h * 0.62f, w * 0.72f, h * 0.65f);
    c.ClosePath();
    c.FillStroke(skin, ink::kOutline, ink::kLine);
    for (float x : {w - 20, w - 36}) {
        c.Polygon({{x - 5, h * 0.36f}, {x + 4, h * 0.18f}, {x + 7, h * 0.36f}});
        c.FillStroke(ink::kWhite, ink::kOutline, 2);
    }
    for (float x : {w * 0.32f, w * 0.45f, w * 0.6f, w * 0.7f}) {  // legs
        c.RoundedRect(x - 12, h * 0.6f, 24, h * 0.4f - 4, 8);
        c.FillStroke(Darker(skin, 0.1f), ink::kOutline, ink::kLine);
    }
    // The body comes after tail and legs because it hides the tail's root and the tops of the
    // legs, which start at 0.6 h, inside the ellipse. The neck follows on top.
    c.Ellipse(w * 0.52f, h * 0.55f, w * 0.28f, h * 0.2f);  // body
    c.FillStroke(skin, ink::kOutline, ink::kLine);
    c.Ellipse(w * 0.52f, h * 0.64f, w * 0.2f, h * 0.08f);
    c.SetColor(Lighter(skin, 0.35f));
    c.Fill();
    c.NewPath();  // neck and head
    c.MoveTo(w * 0.3f, h * 0.5f);
    c.CurveTo(w * 0.2f, h * 0.45f, w * 0.15f, h * 0.5f, w * 0.08f, h * 0.5f);
    c.CurveTo(4, h * 0.52f, 4, h * 0.66f, w * 0.1f, h * 0.66f);
    c.CurveTo(w * 0.2f, h * 0.66f, w * 0.26f, h * 0.66f, w * 0.32f, h * 0.66f);
    c.ClosePath();
    c.FillStroke(skin, ink::kOutline, ink::kLine);
    Eye(c, w * 0.1f, h * 0.54f, 7, -0.4f, 0);
    // With y growing downwards, angles from 0.3 to 1.6 lie on the lower right of the circle, which
    // gives a smile.
    c.Arc(w * 0.07f, h * 0.6f, 6, 0.3f, 1.6f);
    c.SetColor(ink::kOutline);
    c.Stroke(2);
}

void PaintStegoBang(Canvas& c) {
    const float w = W(c), h = H(c);
    c.NewPath();
    for (int i = 0; i < 24; ++i) {
        // Even points lie at 0.48 w and odd ones at 0.28 w, 15 degrees apart, which makes 12
        // spikes. Scaling y by h / w flattens the burst to fit: on 200 x 180 the spikes reach 96
        // px sideways and 86.4 px up and down.
        const float a = static_cast<float>(i) * kPi / 12, r = (i % 2 ? 0.28f : 0.48f) * w;
        const float x = w / 2 + std::cos(a) * r, y = h / 2 + std::sin(a) * r * (h / w);
        if (i == 0) c.MoveTo(x, y);
        else c.LineTo(x, y);
    }
    c.ClosePath();
    c.FillStroke(ink::kYellow, ink::kOutline, 5);
    StarPath(c, w / 2, h / 2, w * 0.2f, w * 0.09f);
    c.FillStroke(ink::kOrange, ink::kOutline, 3);
}

// --- tank ---

void PaintTank(Canvas& c) {
    const float w = W(c), h = H(c);
    const Color body = Hex(0x6f9a4a), dark = Hex(0x4d6e33);
    c.RoundedRect(10, h - 50, w - 20, 46, 23);  // tracks
    c.FillStroke(Hex(0x3a3f4c), ink::kOutline, ink::kLine);
    for (int i = 0; i < 6; ++i) {
        // Six wheels need five gaps, hence the division by 5: at w = 280 they run from x = 34 to
        // 246 in steps of 42.4.
        const float x = 34 + static_cast<float>(i) * (w - 68) / 5;
        c.Circle(x, h - 27, 14);
        c.FillStroke(ink::kSteel, ink::kOutline, 2.5f);
        c.Circle(x, h - 27, 4);
        c.SetColor(ink::kOutline);
        c.Fill();
    }
    c.NewPath();  // hull
    c.MoveTo(4, h - 52);
    c.LineTo(24, h - 82);
    c.LineTo(w - 14, h - 82);
    c.LineTo(w - 2, h - 52);
    c.ClosePath();
    c.FillStroke(body, ink::kOutline, ink::kLine);
    // Painted before the turret, which then covers the barrel's left end.
    c.RoundedRect(w * 0.62f, h - 106, 110, 14, 7);  // barrel, pointing right
    c.FillStroke(dark, ink::kOutline, ink::kLine);
    c.Save();
    // Turret and hatch are laid out from the turret's own left edge. The star and the gloss below
    // use canvas coordinates again, so they must stay after the Restore.
    c.Translate(w * 0.22f, 0);
    c.NewPath();  // turret
    c.MoveTo(0, h - 80);
    c.CurveTo(0, h - 128, w * 0.5f, h - 128, w * 0.5f, h - 80);
    c.ClosePath();
    c.FillStroke(body, ink::kOutline, ink::kLine);
    c.Ellipse(w * 0.25f, h - 118, 26, 8);  // hatch
    c.FillStroke(dark, ink::kOutline, 2.5f);
    c.Restore();
    StarPath(c, w * 0.47f, h - 66, 11, 4.5f);
    c.FillStroke(ink::kYellow, ink::kOutline, 2);
    Gloss(c, 24, h - 82, w - 40, 40);
}

}  // namespace

// The numbers after a name are width and height in pixels, the pivot as fractions of the size with
// y counted from the bottom, and pixels per unit. Standing things have their pivot at the foot (y
// = 0) and hanging ones at the top (y = 1). Frame and cargo numbers are captured by value, so a
// painter keeps its own number after the loop has moved on.
void HazardArt::Paint(engine::AtlasBuilder& b) {
    b.Add("mole", 110, 110, 0.5f, 0.0f, 100, PaintMole);
    // The pivot is the left end of the gun's body at mid-height: x = 8 of 80, and 20 px from the
    // top of 50.
    b.Add("mole_gun", 80, 50, 0.1f, 0.6f, 100, PaintMoleGun);
    b.Add("mole_hole", 150, 44, 0.5f, 0.5f, 100, PaintMoleHole);
    b.Add("mole_mound", 170, 60, 0.5f, 0.0f, 100, PaintMound);
    b.Add("mole_stones", 130, 70, 0.5f, 0.0f, 100, PaintStones);
    b.Add("bullet", 44, 22, 0.5f, 0.5f, 100, PaintBullet);
    b.Add("bone", 60, 30, 0.5f, 0.5f, 100, PaintBone);
    b.Add("plasma", 48, 48, 0.5f, 0.5f, 100, PaintPlasma);
    for (int f = 0; f < kRayFrames; ++f)
        b.Add("plasma_ray_" + std::to_string(f), 220, 30, 0.0f, 0.5f, 100, [f](Canvas& c) { PaintRay(c, f); });

    // The painter measures 0.62 from the top and the pivot from the bottom, hence the subtraction.
    b.Add("axe_mount", 90, 60, 0.5f, 1 - 0.62f, 100, PaintAxeMount);
    b.Add("axe_handle", 28, 300, 0.5f, 1.0f, 100, PaintAxeHandle);
    b.Add("axe_blade", 170, 130, 0.5f, 1.0f, 100, PaintAxeBlade);

    b.Add("crane_tower", 90, 500, 0.5f, 0.0f, 100, PaintCraneTower);
    b.Add("crane_arm", 620, 80, 0.0f, 0.5f, 100, PaintCraneArm);
    b.Add("crane_rope", 10, 100, 0.5f, 1.0f, 100, PaintCraneRope);
    b.Add("crane_hook", 50, 70, 0.5f, 1.0f, 100, PaintCraneHook);
    const char* cargos[] = {"cargo_crate", "cargo_barrel", "cargo_safe", "cargo_anvil", "cargo_tires", "cargo_bricks"};
    // Same order as the names above and the cases in PaintCargo; a new cargo needs an entry in
    // both tables, a case and a higher loop limit.
    const int cargoSize[][2] = {{100, 100}, {80, 100}, {100, 100}, {110, 76}, {100, 90}, {110, 76}};
    for (int k = 0; k < 6; ++k)
        b.Add(cargos[k], cargoSize[k][0], cargoSize[k][1], 0.5f, 0.5f, 100, [k](Canvas& c) { PaintCargo(c, k); });

    b.Add("spikes", 100, 60, 0.5f, 0.0f, 100, PaintSpikes);
    b.Add("spikes_base", 110, 22, 0.5f, 0.5f, 100, PaintSpikesBase);
    for (int f = 0; f < kBeltFrames; ++f)
        b.Add("conveyor_" + std::to_string(f), 200, 40, 0.5f, 0.5f, 100, [f](Canvas& c) { PaintBelt(c, f); });

    // The rock's radius is 2.17 units.
    b.Add("rock", 442, 442, 0.5f, 0.5f, 100, PaintRock);
    b.Add("sign_rock", 160, 140, 0.5f, 0.5f, 100, PaintRockSign);

    b.Add("cyber_body", 130, 160, 0.5f, 0.0f, 100, PaintCyberBody);
    b.Add("cyber_head", 100, 90, 0.5f, 0.0f, 100, PaintCyberHead);
    b.Add("cyber_arm", 36, 100, 0.5f, 1.0f, 100, PaintCyberArm);
    b.Add("stego", 340, 200, 0.5f, 0.0f, 100, PaintStego);
    b.Add("stego_bang", 200, 180, 0.5f, 0.5f, 100, PaintStegoBang);

    b.Add("tank", 280, 150, 0.5f, 0.0f, 100, PaintTank);
}

}  // namespace game::art
