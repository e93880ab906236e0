/*
 * Paints the scenery of three zones and a finish flag as vector drawings registered with an atlas
 * builder. Each zone is one row of a colour table; the entry point at the bottom walks the rows
 * and hands the builder a name, size, pivot, scale and painter callback. Painters draw on a canvas
 * whose y grows downwards, building a path that a fill or stroke then uses up, so later shapes
 * cover earlier ones. Variety comes from generators with fixed seeds: pictures repeat from run to
 * run, and adding or reordering a draw changes the values that follow it.
 */
#include "game/art/WorldArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/art/ArtKit.h"
#include "game/art/GameArt.h"

namespace game::art {

namespace {

// One zone's sprite-name word and palette. The rows are filled by position, so a new colour needs
// its value at the same place in each row.
struct Zone {
    const char* key;
    Color skyTop, skyBottom, sun;
    Color dirt, dirtDark, grass, grassDark;
    Color hillFar, hillNear, tree, treeDark, cloud;
};

// The row index is the zone number that the painters branch on (1 brings mesas and cacti, 2 the
// crescent moon and stars), so swapping rows means changing those branches too.
const Zone kZones[GameArt::kZones] = {
    {"meadow", Hex(0x6ec6f5), Hex(0xd8f3ff), Hex(0xfff1a0), Hex(0xa8703f), Hex(0x7d4f2c), Hex(0x6fd65a),
     Hex(0x3fae4a), Hex(0xa6dc8f), Hex(0x7cc86a), Hex(0x4fb95a), Hex(0x2f8a44), Hex(0xffffff)},
    {"canyon", Hex(0xffa65e), Hex(0xffe7b8), Hex(0xfff7d6), Hex(0xd0784a), Hex(0x9c4f33), Hex(0xc6cf4a),
     Hex(0x8e9a2e), Hex(0xf2b582), Hex(0xdf8d5c), Hex(0x7fb45a), Hex(0x4f8a3a), Hex(0xfff4e6)},
    {"night", Hex(0x1f2a5c), Hex(0x5a6fb8), Hex(0xf4f0d0), Hex(0x6d5a86), Hex(0x45395a), Hex(0x46c4a0),
     Hex(0x2a8a78), Hex(0x3c4a8a), Hex(0x2e3870), Hex(0x25406a), Hex(0x182a4a), Hex(0xb9c4ec)},
};

float W(const Canvas& c) { return static_cast<float>(c.Width()); }
float H(const Canvas& c) { return static_cast<float>(c.Height()); }

// A shape drawn at x and again one tile width to each side, so tiles join without seams.
template <class F>
void Wrapped(Canvas& c, float x, F&& draw) {
    // The callback runs three times, so random values must be drawn before the call; a draw inside
    // it would give each copy another shape and open a seam. On a 100 px tile, a stone at x = 92
    // with radius 10 runs 2 px past the right side, and the copy at -8 paints those 2 px at the
    // left, where the next tile carries on.
    for (float dx : {-W(c), 0.0f, W(c)}) draw(x + dx);
}

void PaintGround(Canvas& c, const Zone& z, int zone) {
    c.Rect(0, 0, W(c), H(c));
    c.SetLinearGradient(0, 0, 0, H(c), {{0, z.dirt}, {1, Darker(z.dirt, 0.12f)}});
    c.Fill();
    Rng rng(100 + static_cast<uint32_t>(zone));
    for (int i = 0; i < 7; ++i) {
        // Stones need no vertical copies: ry is at most 10 * 0.8 = 8, so with y from 10 to 90 they
        // span 2 to 98.
        const float x = rng.Range(8, 92), y = rng.Range(10, 90), rx = rng.Range(5, 10), ry = rx * rng.Range(0.55f, 0.8f);
        Wrapped(c, x, [&](float px) {
            c.Ellipse(px, y, rx, ry);
            c.SetColor(z.dirtDark);
            c.Fill();
            c.Ellipse(px - rx * 0.25f, y - ry * 0.3f, rx * 0.45f, ry * 0.35f);
            c.SetColor(WithAlpha(ink::kWhite, 0.18f));
            c.Fill();
        });
    }
    for (int i = 0; i < 14; ++i) {
        const float x = rng.Range(0, 100), y = rng.Range(0, 100);
        Wrapped(c, x, [&](float px) {
            c.Circle(px, y, 1.6f);
            c.SetColor(WithAlpha(Lighter(z.dirt, 0.35f), 0.7f));
            c.Fill();
        });
    }
}

void PaintGrass(Canvas& c, const Zone& z, int zone, int kind) {
    // On the 36 px strip, base is 24. Blades are 10 to 22 px tall, so their tips end between y =
    // 14 and y = 2, while their roots at 26 lie behind the band that starts at 20.
    const float h = H(c), base = h - 12;
    Rng rng(200 + static_cast<uint32_t>(zone * 10 + kind));
    // Blades first, then the band that covers their roots.
    for (int i = 0; i < 16; ++i) {
        const float x = rng.Range(0, 100), tall = rng.Range(10, base - 2), lean = rng.Range(-6, 6);
        const Color col = (i % 3 == 0) ? z.grassDark : z.grass;
        Wrapped(c, x, [&](float px) {
            c.MoveTo(px - 4, base + 2);
            c.CurveTo(px - 2, base - tall * 0.5f, px + lean, base - tall * 0.8f, px + lean, base - tall);
            c.CurveTo(px + 1, base - tall * 0.5f, px + 3, base - tall * 0.2f, px + 4, base + 2);
            c.ClosePath();
            c.FillStroke(col, Darker(z.grassDark, 0.35f), 1.5f);
        });
    }
    // The flower of kind 2 needs no wrapped copies: x stays within 25 to 75 and the petals reach
    // 4.5 + 3.5 = 8 px from the stem. It is painted before the band so that the stem's foot is
    // covered.
    if (kind == 2) {
        const float x = rng.Range(25, 75);
        const Color petal = zone == 2 ? ink::kCyan : (zone == 1 ? ink::kOrange : ink::kPink);
        c.MoveTo(x, base);
        c.LineTo(x, 8);
        c.SetColor(z.grassDark);
        c.Stroke(2);
        for (int p = 0; p < 5; ++p) {
            const float a = static_cast<float>(p) * 2 * static_cast<float>(M_PI) / 5;
            c.Circle(x + std::cos(a) * 4.5f, 8 + std::sin(a) * 4.5f, 3.5f);
            c.FillStroke(petal, ink::kOutline, 1);
        }
        c.Circle(x, 8, 2.5f);
        c.SetColor(ink::kYellow);
        c.Fill();
    }
    c.NewPath();
    c.MoveTo(0, base - 4);
    // Even steps lie at base - 4 and odd ones 3 px lower. Steps 0 and 10 are both even, so the
    // edge has the same height on both sides and neighbouring strips join; an odd number of steps
    // would break that. The widths here assume a strip 100 px wide.
    for (int i = 0; i <= 10; ++i) c.LineTo(static_cast<float>(i) * 10, base - 4 + ((i % 2) ? 3.0f : 0.0f));
    c.LineTo(100, h);
    c.LineTo(0, h);
    c.ClosePath();
    c.SetLinearGradient(0, base - 4, 0, h, {{0, z.grass}, {1, z.grassDark}});
    c.Fill();
    c.Rect(0, h - 3, 100, 3);
    c.SetColor(Darker(z.grassDark, 0.3f));
    c.Fill();
}

void PaintTrash(Canvas& c, int zone, int kind) {
    Rng rng(300 + static_cast<uint32_t>(zone * 10 + kind));
    const float x = rng.Range(30, 70), y = rng.Range(45, 75);
    // Three zones of three kinds give the numbers 0 to 8, so each zone has its own trio: zone 1,
    // kind 1 is 1 * 3 + 1 = 4, the skull. Bone and pebbles serve two numbers each, and 8 falls
    // through to the gear.
    const int item = (zone * WorldArt::kTrashKinds + kind) % 9;
    c.Save();
    // Items are drawn around the origin, then placed, tilted and enlarged by this transform.
    // Scaling before the translation would multiply the position by 1.7 as well.
    c.Translate(x, y);
    c.Rotate(rng.Range(-0.5f, 0.5f));
    c.Scale(1.7f, 1.7f);
    switch (item) {
        case 0: case 5:  // bone
            c.RoundedRect(-14, -3, 28, 6, 3);
            for (float sx : {-14.0f, 14.0f})
                for (float sy : {-3.5f, 3.5f}) c.Circle(sx, sy, 4.5f);
            c.FillStroke(Hex(0xf4ead2), ink::kOutline, 2);
            break;
        case 1:  // snail shell
            c.Circle(0, 0, 11);
            c.FillStroke(Hex(0xf0b46a), ink::kOutline, 2);
            c.Arc(1, 1, 6, 0, 5.5f);
            c.SetColor(ink::kOutline);
            c.Stroke(2);
            break;
        case 2: case 6:  // pebbles
            for (int i = 0; i < 3; ++i) {
                c.Ellipse(static_cast<float>(i) * 9 - 9, static_cast<float>(i % 2) * 4, 6, 4.5f);
                c.FillStroke(ink::kStone, ink::kOutline, 1.5f);
            }
            break;
        case 3:  // fossil fish
            c.Ellipse(0, 0, 14, 7);
            c.FillStroke(Hex(0xe9c89a), ink::kOutline, 2);
            c.Polygon({{12, 0}, {20, -6}, {20, 6}});
            c.FillStroke(Hex(0xe9c89a), ink::kOutline, 2);
            for (int i = -2; i <= 2; ++i) {
                c.MoveTo(static_cast<float>(i) * 4, -5);
                c.LineTo(static_cast<float>(i) * 4, 5);
            }
            c.SetColor(ink::kOutline);
            c.Stroke(1.2f);
            break;
        case 4:  // skull
            c.Circle(0, -2, 10);
            c.RoundedRect(-6, 4, 12, 7, 2);
            c.FillStroke(Hex(0xf4ead2), ink::kOutline, 2);
            for (float ex : {-4.0f, 4.0f}) {
                c.Circle(ex, -2, 3);
                c.SetColor(ink::kOutline);
                c.Fill();
            }
            break;
        case 7:  // crystal
            c.Polygon({{0, -16}, {8, -2}, {4, 10}, {-4, 10}, {-8, -2}});
            c.FillStroke(Hex(0x8ff0ff), ink::kOutline, 2);
            c.Polygon({{0, -14}, {3, -2}, {0, 8}, {-3, -2}});
            c.SetColor(WithAlpha(ink::kWhite, 0.5f));
            c.Fill();
            break;
        default:  // gear
            for (int t = 0; t < 8; ++t) {
                // Each tooth is added to the path under its own turn, and Restore keeps the turns
                // from adding up. Nothing is filled until the hub has joined, so one call colours
                // teeth and hub; the teeth start 7 px from the centre, inside the hub's radius of
                // 9.
                c.Save();
                c.Rotate(static_cast<float>(t) * static_cast<float>(M_PI) / 4);
                c.Rect(-3, -13, 6, 6);
                c.Restore();
            }
            c.Circle(0, 0, 9);
            c.FillStroke(ink::kSteel, ink::kOutline, 2);
            c.Circle(0, 0, 3.5f);
            c.SetColor(ink::kOutline);
            c.Fill();
            break;
    }
    c.Restore();
}

void PaintSky(Canvas& c, const Zone& z, int zone) {
    c.Rect(0, 0, W(c), H(c));
    c.SetLinearGradient(0, 0, 0, H(c), {{0, z.skyTop}, {1, z.skyBottom}});
    c.Fill();
    const float sx = W(c) * 0.78f, sy = H(c) * 0.28f;
    c.Circle(sx, sy, 60);
    // The halo fades to nothing at 60 px, exactly its own rim, so no edge shows. The solid disc of
    // 26 px then covers its even centre.
    c.SetRadialGradient(sx, sy, 20, 60, {{0, WithAlpha(z.sun, 0.6f)}, {1, WithAlpha(z.sun, 0)}});
    c.Fill();
    c.Circle(sx, sy, 26);
    c.SetColor(z.sun);
    c.Fill();
    if (zone == 2) {
        // Painted in the sky's colour over the upper right of the finished moon, which leaves the
        // crescent at the lower left.
        c.Circle(sx + 10, sy - 6, 22);  // crescent bite
        c.SetColor(z.skyTop);
        c.Fill();
        Rng rng(400);
        for (int i = 0; i < 40; ++i) {
            c.Circle(rng.Range(0, W(c)), rng.Range(0, H(c) * 0.7f), rng.Range(0.6f, 1.8f));
            c.SetColor(WithAlpha(ink::kWhite, rng.Range(0.4f, 0.9f)));
            c.Fill();
        }
    }
}

// A rolling silhouette band across the whole width that repeats at its ends.
// Whole waves, so the band's two ends meet when copies stand side by side; only the top contour is
// outlined, since an outline down the picture's sides would show as a seam between copies.
// With `taper`, the band sinks to the picture's foot over that fraction of the width at each end,
// so a copy standing alone, with open ground on both sides, ends in slopes rather than in a cut.
void HillBand(Canvas& c, float base, float amp, float waves, float phase, Color col, float taper = 0) {
    const int steps = 64;
    // Needed twice because the fill uses the path up: first closed along the picture's foot for
    // the colour, then left open for the outline.
    auto contour = [&] {
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            const float a = t * waves * 2 * static_cast<float>(M_PI) + phase;
            // The two weights add up to 1, so the contour stays within amp of base: base 99 and
            // amp 30 keep it between y = 69 and 129. The second sine runs at twice the rate, so it
            // also closes over whole waves.
            float y = base - amp * (0.6f * std::sin(a) + 0.4f * std::sin(2 * a + 1.3f));
            if (taper > 0) {
                // e rises from 0 at either end to 1 where the taper stops, and is held there. With
                // a taper of 0.16 on a 1000 px picture, a point 80 px in has e = 0.5 and keeps
                // sqrt(0.5 * 1.5), about 0.87, of its height above the foot.
                const float e = std::clamp(std::min(t, 1 - t) / taper, 0.0f, 1.0f);
                y = H(c) - (H(c) - y) * std::sqrt(e * (2 - e));  // a quarter ellipse: rounded, steep at the foot
            }
            if (i == 0) c.MoveTo(0, y);
            else c.LineTo(t * W(c), y);
        }
    };
    c.NewPath();
    contour();
    c.LineTo(W(c), H(c));
    c.LineTo(0, H(c));
    c.ClosePath();
    c.SetColor(col);
    c.Fill();
    c.NewPath();
    contour();
    c.SetColor(WithAlpha(ink::kOutline, 0.25f));
    c.Stroke(2);
}

void PaintHills(Canvas& c, const Zone& z, int zone) {
    if (zone == 1) {  // mesas
        HillBand(c, H(c) * 0.55f, 18, 2, 0.5f, z.hillFar);
        // Three mesas replace the near band. The last one spans 760 to 940 of the 1000 px width,
        // so none touches the sides where copies meet.
        for (float x : {120.0f, 430.0f, 760.0f}) {
            const float w = 180, top = H(c) * 0.3f;
            c.Polygon({{x, H(c)}, {x + 20, top}, {x + w - 20, top}, {x + w, H(c)}});
            c.FillStroke(z.hillNear, WithAlpha(ink::kOutline, 0.3f), 2);
            c.Rect(x + 12, top + 30, w - 24, 8);
            c.SetColor(WithAlpha(Darker(z.hillNear, 0.15f), 0.8f));
            c.Fill();
        }
        return;
    }
    HillBand(c, H(c) * 0.45f, 30, 2, 0.0f, z.hillFar);
    HillBand(c, H(c) * 0.7f, 22, 3, 1.7f, z.hillNear);
}

// The race strews its backdrop with open ground between copies, so its hills end in slopes.
void PaintHillRange(Canvas& c, const Zone& z) {
    // Base, height, waves and phase repeat the two bands of PaintHills, so the shapes match as
    // long as both places are changed together. The tapers take 160 px at each end of the far band
    // and 100 px of the near one.
    HillBand(c, H(c) * 0.45f, 30, 2, 0.0f, z.hillFar, 0.16f);
    HillBand(c, H(c) * 0.7f, 22, 3, 1.7f, z.hillNear, 0.1f);
}

void PaintTrees(Canvas& c, const Zone& z, int zone) {
    Rng rng(500 + static_cast<uint32_t>(zone));
    const float ground = H(c);
    for (int i = 0; i < 7; ++i) {
        // Trees stand 140 px apart and shift by up to 25 px each, so neighbouring trunks keep at
        // least 90 px between their centres.
        const float x = 60 + static_cast<float>(i) * 140 + rng.Range(-25, 25);
        // The upper limit keeps the tops inside the 240 px picture: at 1.1 a leafy crown reaches
        // (120 + 46) * 1.1, about 183 px, and a pine 187 px.
        const float s = rng.Range(0.75f, 1.1f);
        if (zone == 0) {  // round leafy trees
            c.Rect(x - 7 * s, ground - 90 * s, 14 * s, 90 * s);
            c.FillStroke(Hex(0x8a5a3a), ink::kOutline, 2);
            c.Circle(x, ground - 120 * s, 46 * s);
            c.Circle(x - 32 * s, ground - 95 * s, 30 * s);
            c.Circle(x + 32 * s, ground - 97 * s, 32 * s);
            c.FillStroke(z.tree, ink::kOutline, 2.5f);
            c.Circle(x - 12 * s, ground - 135 * s, 16 * s);
            c.SetColor(WithAlpha(ink::kWhite, 0.25f));
            c.Fill();
        } else if (zone == 1) {  // cacti
            const float h = 110 * s;
            c.RoundedRect(x - 12 * s, ground - h, 24 * s, h, 12 * s);
            c.RoundedRect(x - 36 * s, ground - h * 0.7f, 14 * s, 40 * s, 7 * s);
            c.RoundedRect(x - 36 * s, ground - h * 0.45f, 30 * s, 12 * s, 6 * s);
            c.RoundedRect(x + 22 * s, ground - h * 0.85f, 14 * s, 46 * s, 7 * s);
            c.RoundedRect(x + 6 * s, ground - h * 0.55f, 30 * s, 12 * s, 6 * s);
            c.FillStroke(z.tree, ink::kOutline, 2.5f);
            c.MoveTo(x, ground - h + 10);
            c.LineTo(x, ground - 6);
            c.SetColor(z.treeDark);
            c.Stroke(2);
        } else {  // pines
            const float h = 170 * s;
            c.Rect(x - 6 * s, ground - 30 * s, 12 * s, 30 * s);
            c.FillStroke(Hex(0x3a2e4a), ink::kOutline, 2);
            for (int t = 0; t < 3; ++t) {
                // Tiers start 40 * s apart but are 70 * s tall, so each wider one is painted over
                // the foot of the one above. The last ends 20 * s above the ground, over the top
                // of the 30 * s trunk.
                const float top = ground - h + static_cast<float>(t) * 40 * s, wide = (30 + 14 * static_cast<float>(t)) * s;
                c.Polygon({{x, top}, {x + wide, top + 70 * s}, {x - wide, top + 70 * s}});
                c.FillStroke(z.tree, ink::kOutline, 2);
            }
        }
    }
}

void PaintClouds(Canvas& c, const Zone& z, int kind) {
    // Seeded by kind and not by zone, so a kind keeps its outline in each zone and changes in
    // colour alone.
    Rng rng(600 + static_cast<uint32_t>(kind));
    const int puffs = 3 + kind;
    for (int p = 0; p < 2; ++p) {
        const float cx = (p == 0 ? 0.3f : 0.72f) * W(c), cy = H(c) * (p == 0 ? 0.58f : 0.45f), s = p == 0 ? 1.0f : 0.7f;
        // Drawn once and kept, since both layers must trace the same puffs. The arrays hold 8 and
        // puffs is 3 + kind, so kind may not exceed 5.
        float lift[8], size[8];
        for (int i = 0; i < puffs; ++i) {
            lift[i] = rng.Range(0, 16) * s;
            size[i] = rng.Range(26, 34) * s;
        }
        // Shaded underside first, then the lit puffs slightly above it.
        for (int layer = 0; layer < 2; ++layer) {
            const float up = layer * 5.0f, shrink = layer * 2.0f;
            // One path and one fill per layer: filled singly, the see-through underside would
            // darken wherever puffs overlap.
            c.NewPath();
            for (int i = 0; i < puffs; ++i) {
                // Centres the row on cx: at s = 1, three puffs sit at -36, 0 and 36, four at -54,
                // -18, 18 and 54.
                const float dx = (static_cast<float>(i) - static_cast<float>(puffs - 1) / 2) * 36 * s;
                c.Circle(cx + dx, cy - lift[i] - up, size[i] - shrink);
            }
            c.RoundedRect(cx - static_cast<float>(puffs) * 22 * s + shrink, cy - up, static_cast<float>(puffs) * 44 * s - 2 * shrink,
                          26 * s, 13 * s);
            c.SetColor(layer == 0 ? WithAlpha(Darker(z.cloud, 0.12f), 0.9f) : z.cloud);
            c.Fill();
        }
    }
}

void PaintZoneIcon(Canvas& c, const Zone& z, int zone) {
    const float w = W(c), h = H(c);
    c.RoundedRect(4, 4, w - 8, h - 8, 28);
    // The clip trims the square-cornered scene to the rounded frame. It is lifted before the
    // border, whose outer half would otherwise be cut off.
    c.Save();
    c.Clip();
    c.Rect(0, 0, w, h);
    c.SetLinearGradient(0, 0, 0, h, {{0, z.skyTop}, {1, z.skyBottom}});
    c.Fill();
    c.Circle(w * 0.72f, h * 0.3f, 18);
    c.SetColor(z.sun);
    c.Fill();
    c.NewPath();
    c.MoveTo(0, h);
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20;
        c.LineTo(t * w, h * 0.6f - 18 * std::sin(t * 6.28f + static_cast<float>(zone)));
    }
    c.LineTo(w, h);
    c.ClosePath();
    c.SetColor(z.hillNear);
    c.Fill();
    c.Rect(0, h * 0.78f, w, h * 0.22f);
    c.SetColor(z.grass);
    c.Fill();
    c.Restore();
    // The inset of 4 px is half the stroke's 8, which puts the border's outer edge on the
    // picture's edge.
    c.RoundedRect(4, 4, w - 8, h - 8, 28);
    c.SetColor(ink::kWhite);
    c.Stroke(8);
}

// The flag: a pole with a pennant at `raise` (0 lowered, 1 at the top).
void PaintFlagPole(Canvas& c, float x, float top, float bottom) {
    c.RoundedRect(x - 5, top, 10, bottom - top, 5);
    c.SetLinearGradient(x - 5, 0, x + 5, 0, {{0, ink::kSteel}, {1, ink::kIron}});
    // The argument keeps the path for the outline stroke below.
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
    c.Circle(x, top, 9);
    c.FillStroke(ink::kGold, ink::kOutline, ink::kLine);
    c.RoundedRect(x - 18, bottom - 14, 36, 14, 5);
    c.FillStroke(ink::kIron, ink::kOutline, ink::kLine);
}

// The point x, y is the cloth's upper corner at the pole. The top and bottom edges bend the same
// way, and a negative wave mirrors both bends.
void PaintCloth(Canvas& c, float x, float y, float wave) {
    c.NewPath();
    c.MoveTo(x, y);
    c.CurveTo(x + 30, y - 8 * wave, x + 55, y + 8 * wave, x + 84, y + 2);
    c.LineTo(x + 70, y + 28);
    c.LineTo(x + 84, y + 54);
    c.CurveTo(x + 55, y + 60 + 8 * wave, x + 30, y + 44 - 8 * wave, x, y + 52);
    c.ClosePath();
    c.FillStroke(ink::kRed, ink::kOutline, ink::kLine);
    StarPath(c, x + 32, y + 26, 13, 5.5f);
    c.FillStroke(ink::kYellow, ink::kOutline, 2);
}

void PaintFlag(Canvas& c, float raise) {
    const float poleX = 22, top = 14, bottom = H(c) - 2;
    PaintFlagPole(c, poleX, top, bottom);
    // In a 260 px picture the cloth's top corner moves from y = 168 when lowered to y = 24 when
    // raised, and raise 0.5 gives 96.
    const float low = bottom - 90, high = top + 10;
    PaintCloth(c, poleX + 4, low + (high - low) * raise, raise > 0.3f && raise < 0.7f ? -1.0f : 1.0f);
}

}  // namespace

// A zone out of range is clamped: -1 gives the first key, a large number the last. The pointer
// refers to a string literal, so the caller must not free it.
const char* WorldArt::ZoneKey(int zone) { return kZones[std::clamp(zone, 0, GameArt::kZones - 1)].key; }

// Names contain the zone's key, so changing a key renames its sprites. The painters capture the
// zone and the indices by value and so do not depend on the loop's variables.
void WorldArt::Paint(engine::AtlasBuilder& b) {
    for (int i = 0; i < GameArt::kZones; ++i) {
        const Zone& z = kZones[i];
        const std::string k = z.key;
        b.Add("ground_" + k, 100, 100, 0.5f, 0.5f, 100, [z, i](Canvas& c) { PaintGround(c, z, i); });
        for (int g = 0; g < kGrassKinds; ++g)
            b.Add("grass_" + k + "_" + std::to_string(g), 100, 36, 0.5f, 0.5f, 100,
                  [z, i, g](Canvas& c) { PaintGrass(c, z, i, g); });
        for (int t = 0; t < kTrashKinds; ++t)
            b.Add("trash_" + k + "_" + std::to_string(t), 100, 100, 0.5f, 0.5f, 100,
                  [i, t](Canvas& c) { PaintTrash(c, i, t); });
        b.Add("sky_" + k, 512, 288, 0.5f, 0.5f, 50, [z, i](Canvas& c) { PaintSky(c, z, i); });
        b.Add("hills_" + k, 1000, 220, 0.5f, 0.0f, 50, [z, i](Canvas& c) { PaintHills(c, z, i); });
        b.Add("trees_" + k, 1000, 240, 0.5f, 0.0f, 50, [z, i](Canvas& c) { PaintTrees(c, z, i); });
        for (int n = 0; n < kCloudKinds; ++n)
            b.Add("clouds_" + k + "_" + std::to_string(n), 420, 130, 0.5f, 0.5f, 50,
                  [z, n](Canvas& c) { PaintClouds(c, z, n); });
        b.Add("zone_icon_" + k, 300, 200, 0.5f, 0.5f, 100, [z, i](Canvas& c) { PaintZoneIcon(c, z, i); });
    }
    b.Add("hills_range_meadow", 1000, 220, 0.5f, 0.0f, 50, [](Canvas& c) { PaintHillRange(c, kZones[0]); });
    // The pivot 22 / 120 is the pole's x in the picture and must follow poleX in PaintFlag;
    // sharing it lets the three poses be swapped without the pole moving.
    b.Add("flag_waiting", 120, 260, 22.0f / 120, 0.0f, 100, [](Canvas& c) { PaintFlag(c, 0); });
    b.Add("flag_raising", 120, 260, 22.0f / 120, 0.0f, 100, [](Canvas& c) { PaintFlag(c, 0.5f); });
    b.Add("flag_raised", 120, 260, 22.0f / 120, 0.0f, 100, [](Canvas& c) { PaintFlag(c, 1); });
    // In this 44 px picture the pole's x of 22 is the middle, so the pivot again lies at the
    // pole's foot.
    b.Add("flag_pole", 44, 260, 0.5f, 0.0f, 100, [](Canvas& c) { PaintFlagPole(c, 22, 14, H(c) - 2); });
    b.Add("flag_cloth", 96, 70, 0.0f, 0.5f, 100, [](Canvas& c) { PaintCloth(c, 4, 8, 1); });
}

}  // namespace game::art
