/*
 * Paints the interface sprites and registers them with the atlas builder under the names the rest
 * of the game asks for. UiArt::Paint gives the builder a size, a pivot and a painter; painters
 * that need a colour, flag or state number are wrapped in lambdas that carry it. A painter takes
 * its size from the canvas, but many insets and line widths are fixed pixels, so a new size in
 * Paint changes the proportions too. Shapes are layered in call order, commonly a dark base, a
 * gradient face, an outline and a highlight. Where Fill(true) is followed by Stroke, the outline
 * runs along the shape just filled.
 */
#include "game/art/UiArt.h"

#include <cmath>
#include <string>

#include "game/art/ArtKit.h"

namespace game::art {

namespace {

constexpr float kPi = static_cast<float>(M_PI);
constexpr float kUiLine = 5;
float W(const Canvas& c) { return static_cast<float>(c.Width()); }
float H(const Canvas& c) { return static_cast<float>(c.Height()); }

// A chunky cartoon button: darker base below, bright face, gloss.
void PaintButton(Canvas& c, Color face) {
    const float w = W(c), h = H(c), r = h * 0.32f;
    // Base and face share their sides but not their bottoms. At a height of 130 the base ends at y
    // 126 and the face at 116, so a 10-pixel dark lip shows below and gives the button its
    // thickness.
    c.RoundedRect(4, 10, w - 8, h - 14, r);
    c.FillStroke(Darker(face, 0.3f), ink::kOutline, kUiLine);
    c.RoundedRect(4, 4, w - 8, h - 18, r);
    c.SetLinearGradient(0, 4, 0, h - 14, {{0, Lighter(face, 0.25f)}, {1, face}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    c.RoundedRect(18, 12, w - 36, (h - 18) * 0.3f, r * 0.5f);
    c.SetColor(WithAlpha(ink::kWhite, 0.35f));
    c.Fill();
}

// Works from the width alone and needs a canvas a little taller than wide. At 140 by 148 the base
// is centred at y 74 with radius 65 and reaches y 139; with its outline it would be cut off on a
// square canvas. The face ends at 131, leaving an 8-pixel lip.
void PaintRoundButton(Canvas& c, Color face) {
    const float w = W(c), r = w / 2 - 5;
    c.Circle(w / 2, w / 2 + 4, r);
    c.FillStroke(Darker(face, 0.3f), ink::kOutline, kUiLine);
    c.Circle(w / 2, w / 2 - 2, r - 2);
    c.SetLinearGradient(0, 0, 0, w, {{0, Lighter(face, 0.25f)}, {1, face}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    Gloss(c, w * 0.15f, w * 0.08f, w * 0.7f, w * 0.6f);
}

void PaintPanel(Canvas& c, Color face, Color edge) {
    const float w = W(c), h = H(c);
    // The shadow is the edge's rectangle moved down 6 pixels, so only a strip below the panel
    // stays visible once the edge is painted over it.
    c.RoundedRect(6, 12, w - 12, h - 16, 40);
    c.SetColor(ink::kShadow);
    c.Fill();
    c.RoundedRect(6, 6, w - 12, h - 16, 40);
    c.FillStroke(edge, ink::kOutline, kUiLine);
    // The face is inset 16 pixels from the edge shape on all four sides, which is the width of the
    // coloured border. Its bottom, for example, is h - 26 against h - 10. Change both rectangles
    // together to keep the border even.
    c.RoundedRect(22, 22, w - 44, h - 48, 28);
    c.SetLinearGradient(0, 22, 0, h - 26, {{0, Lighter(face, 0.2f)}, {1, face}});
    c.Fill();
}

// Only traces the outline and leaves filling to the caller. It starts at the bottom tip, goes up
// the left lobe to the notch at 0.24 of the height and comes back down the right. The right half's
// control points mirror the left's (0.1 and 0.9 of the width, 4 and w - 4), so an edit to one side
// needs its twin on the other.
void HeartPath(Canvas& c, float w, float h) {
    c.NewPath();
    c.MoveTo(w / 2, h - 8);
    c.CurveTo(w * 0.1f, h * 0.62f, 4, h * 0.35f, w * 0.25f, h * 0.14f);
    c.CurveTo(w * 0.38f, h * 0.03f, w * 0.48f, h * 0.12f, w / 2, h * 0.24f);
    c.CurveTo(w * 0.52f, h * 0.12f, w * 0.62f, h * 0.03f, w * 0.75f, h * 0.14f);
    c.CurveTo(w - 4, h * 0.35f, w * 0.9f, h * 0.62f, w / 2, h - 8);
    c.ClosePath();
}

// The full and the empty heart use the same path, and Paint gives them the same size and pivot, so
// one can replace or cover the other without a shift.
void PaintHeart(Canvas& c, bool filled) {
    const float w = W(c), h = H(c);
    HeartPath(c, w, h);
    if (filled) {
        c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kRed, 0.2f)}, {1, Darker(ink::kRed, 0.1f)}});
        c.Fill(true);
        c.SetColor(ink::kOutline);
        c.Stroke(kUiLine);
        c.Ellipse(w * 0.3f, h * 0.3f, w * 0.1f, h * 0.07f);
        c.SetColor(WithAlpha(ink::kWhite, 0.6f));
        c.Fill();
    } else {
        c.FillStroke(Hex(0x5a4a66), ink::kOutline, kUiLine);
    }
}

void PaintCoin(Canvas& c) {
    // The half width serves as both centre coordinates, so the canvas must be square. At 96 pixels
    // the rim has radius 44, the face 34.6 and the star 20.2.
    const float w = W(c), cx = w / 2;
    c.Circle(cx, cx, cx - 4);
    c.FillStroke(Darker(ink::kGold, 0.2f), ink::kOutline, kUiLine * 0.8f);
    c.Circle(cx, cx, cx * 0.72f);
    c.SetLinearGradient(0, 0, 0, w, {{0, Lighter(ink::kGold, 0.35f)}, {1, ink::kGold}});
    c.Fill();
    StarPath(c, cx, cx, cx * 0.42f, cx * 0.18f);
    c.SetColor(Darker(ink::kGold, 0.25f));
    c.Fill();
    // The shine follows radius 28.8, in the gap between star and face edge. With y running down,
    // the angles from 198 to 252 degrees lie at the upper left.
    c.Arc(cx, cx, cx * 0.6f, kPi * 1.1f, kPi * 1.4f);
    c.SetColor(WithAlpha(ink::kWhite, 0.7f));
    c.Stroke(4);
}

void PaintStar(Canvas& c, bool lit) {
    const float w = W(c), h = H(c);
    StarPath(c, w / 2, h * 0.54f, w / 2 - 6, w * 0.21f);
    if (lit) {
        c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kYellow, 0.3f)}, {1, ink::kGold}});
        c.Fill(true);
    } else {
        c.SetColor(Hex(0x5a4a66));
        c.Fill(true);
    }
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    if (lit) {
        c.Ellipse(w * 0.42f, h * 0.42f, w * 0.07f, h * 0.05f);
        c.SetColor(WithAlpha(ink::kWhite, 0.7f));
        c.Fill();
    }
}

void PaintLock(Canvas& c) {
    const float w = W(c), h = H(c);
    // With y running down, pi to 2 pi is the upper half-circle and ends on the right. The right
    // leg continues from there, and the left leg needs a MoveTo of its own or a line would cross
    // the shackle.
    c.Arc(w / 2, h * 0.42f, w * 0.26f, kPi, 2 * kPi);
    c.LineTo(w * 0.76f, h * 0.5f);
    c.MoveTo(w * 0.24f, h * 0.5f);
    c.LineTo(w * 0.24f, h * 0.42f);
    c.SetColor(ink::kOutline);
    c.Stroke(16);
    // The same path again, 8 wide over 16, which leaves 4 pixels of outline on either side of the
    // steel.
    c.Arc(w / 2, h * 0.42f, w * 0.26f, kPi, 2 * kPi);
    c.LineTo(w * 0.76f, h * 0.5f);
    c.MoveTo(w * 0.24f, h * 0.5f);
    c.LineTo(w * 0.24f, h * 0.42f);
    c.SetColor(ink::kSteel);
    c.Stroke(8);
    // The body starts at 0.45 of the height and the legs end at 0.5, so it has to be painted after
    // the shackle to hide their open ends.
    c.RoundedRect(w * 0.12f, h * 0.45f, w * 0.76f, h * 0.5f, 12);
    c.FillStroke(ink::kGold, ink::kOutline, kUiLine);
    c.Circle(w / 2, h * 0.65f, 7);
    c.RoundedRect(w / 2 - 3, h * 0.65f, 6, 16, 3);
    c.SetColor(ink::kOutline);
    c.Fill();
}

// Level icons: a coin-like disc; the level number is a label drawn over the centre.
void PaintLevelIcon(Canvas& c, int state) {
    // The disc underneath is 6 pixels lower and reaches y 178 on the 180-wide icon, which is why
    // Paint makes the canvas 186 high.
    const float w = W(c), cx = w / 2, r = cx - 8;
    const Color faces[] = {Hex(0x9a93a8), ink::kOrange, ink::kGreen, ink::kGreen};
    // The state is used directly as an index and is not checked, so it must be 0 to 3, in the
    // order of the states array in Paint. States 2 and 3 share the green face and differ only in
    // their badge.
    const Color face = faces[state];
    c.Circle(cx, cx + 6, r);
    c.FillStroke(Darker(face, 0.35f), ink::kOutline, kUiLine);
    c.Circle(cx, cx, r);
    c.SetLinearGradient(0, 0, 0, w, {{0, Lighter(face, 0.25f)}, {1, face}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    c.Circle(cx, cx, r * 0.74f);
    c.SetColor(WithAlpha(ink::kWhite, state == 0 ? 0.15f : 0.3f));
    c.Fill();
    Gloss(c, cx - r, cx - r, 2 * r, 2 * r);
    if (state == 0) {  // locked: a small padlock at the bottom
        c.Save();
        // Moves the origin so the padlock can be drawn in small local coordinates. On the 180-wide
        // icon it shifts by 68, and the body's middle at 22 lands on x 90, the disc's centre.
        // Restore undoes the shift.
        c.Translate(cx - 22, w - 54);
        c.RoundedRect(6, 20, 32, 24, 6);
        c.FillStroke(ink::kGold, ink::kOutline, 4);
        c.Arc(22, 20, 10, kPi, 2 * kPi);
        c.SetColor(ink::kOutline);
        c.Stroke(5);
        c.Restore();
    } else if (state == 2) {  // passed: a check mark badge
        c.Circle(w - 34, 34, 24);
        c.FillStroke(ink::kWhite, ink::kOutline, 4);
        c.MoveTo(w - 46, 34);
        c.LineTo(w - 37, 44);
        c.LineTo(w - 22, 24);
        c.SetColor(ink::kLeaf);
        c.Stroke(7);
    } else if (state == 3) {  // passed within the star time
        StarPath(c, w - 34, 34, 32, 14);
        c.FillStroke(ink::kYellow, ink::kOutline, 4);
    }
}

void PaintTimeBadge(Canvas& c) {
    const float w = W(c), h = H(c);
    // A corner radius of half the height turns the rectangle into a pill.
    c.RoundedRect(4, 4, w - 8, h - 8, (h - 8) / 2);
    c.FillStroke(Hex(0x3b2f4a), ink::kOutline, 4);
    // The clock is measured from the height alone, so widening the badge leaves it round and in
    // place. At 200 by 64 it is centred at x 34 with radius 19 and ends near x 53, and the rest of
    // the pill stays plain.
    c.Circle(h / 2 + 2, h / 2, h * 0.3f);
    c.FillStroke(ink::kWhite, ink::kOutline, 3);
    c.MoveTo(h / 2 + 2, h / 2);
    c.LineTo(h / 2 + 2, h / 2 - h * 0.18f);
    c.MoveTo(h / 2 + 2, h / 2);
    c.LineTo(h / 2 + 2 + h * 0.14f, h / 2);
    c.SetColor(ink::kOutline);
    c.Stroke(3);
}

void PaintArrow(Canvas& c, bool right) {
    const float w = W(c), h = H(c);
    c.Save();
    if (!right) {
        // Only the right arrow is described; the left one is its mirror image, with x becoming w -
        // x, so the tip at 110 moves to 10 on the 120-wide canvas. The order matters: scaling
        // before the shift would send the shape off the left side.
        c.Translate(w, 0);
        c.Scale(-1, 1);
    }
    c.NewPath();
    c.MoveTo(10, h * 0.34f);
    c.LineTo(w * 0.5f, h * 0.34f);
    c.LineTo(w * 0.5f, 10);
    c.LineTo(w - 10, h / 2);
    c.LineTo(w * 0.5f, h - 10);
    c.LineTo(w * 0.5f, h * 0.66f);
    c.LineTo(10, h * 0.66f);
    c.ClosePath();
    c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kYellow, 0.3f)}, {1, ink::kOrange}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    c.Restore();
}

// Ten dots stand 36 degrees apart and grow from radius 4.8 to 12 while their opacity rises from
// 0.37 to 1. As y runs down, rising angles go clockwise, so the largest dot comes just before the
// smallest and the ring reads as a trail with a head.
void PaintSpinner(Canvas& c) {
    const float w = W(c), cx = w / 2;
    const int dots = 10;
    for (int i = 0; i < dots; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / dots;
        const float t = static_cast<float>(i + 1) / dots;
        c.Circle(cx + std::cos(a) * cx * 0.72f, cx + std::sin(a) * cx * 0.72f, 4 + 8 * t);
        c.SetColor(WithAlpha(Mix(ink::kBlue, ink::kGreen, t), 0.3f + 0.7f * t));
        c.Fill();
    }
}

// The kind is the position of the sprite's name in the glyphs array in Paint, so the cases and
// that array must keep the same order. Music is number 5 and has no case of its own: it lands in
// the default, as would a number with no case.
void Glyph(Canvas& c, int kind) {
    const float w = W(c), h = H(c), cx = w / 2, cy = h / 2;
    c.SetColor(ink::kWhite);
    switch (kind) {
        case 0:  // play
            c.Polygon({{cx - w * 0.16f, cy - h * 0.24f}, {cx + w * 0.24f, cy}, {cx - w * 0.16f, cy + h * 0.24f}});
            c.FillStroke(ink::kWhite, ink::kOutline, 4);
            break;
        case 1:  // restart
            // The arc sweeps 315 degrees, from -63 to 252, and leaves a 45-degree gap at the top.
            // The arrowhead painted afterwards covers the start of the arc, near (60, 30) on a
            // 100-pixel icon.
            c.Arc(cx, cy, w * 0.22f, -kPi * 0.35f, kPi * 1.4f);
            c.SetColor(ink::kOutline);
            c.Stroke(16);
            c.Arc(cx, cy, w * 0.22f, -kPi * 0.35f, kPi * 1.4f);
            c.SetColor(ink::kWhite);
            c.Stroke(8);
            c.Polygon({{cx + w * 0.06f, cy - h * 0.34f}, {cx + w * 0.28f, cy - h * 0.24f}, {cx + w * 0.1f, cy - h * 0.08f}});
            c.FillStroke(ink::kWhite, ink::kOutline, 3);
            break;
        case 2:  // menu
            for (int i = -1; i <= 1; ++i) {
                c.RoundedRect(cx - w * 0.22f, cy + static_cast<float>(i) * h * 0.15f - 6, w * 0.44f, 12, 6);
                c.FillStroke(ink::kWhite, ink::kOutline, 3);
            }
            break;
        case 3:  // next
            for (float dx : {-0.12f, 0.1f}) {
                c.Polygon({{cx + w * dx - w * 0.1f, cy - h * 0.2f}, {cx + w * dx + w * 0.1f, cy}, {cx + w * dx - w * 0.1f, cy + h * 0.2f}});
                c.FillStroke(ink::kWhite, ink::kOutline, 3);
            }
            break;
        case 4:  // sound
            c.Polygon({{cx - w * 0.24f, cy - h * 0.08f}, {cx - w * 0.1f, cy - h * 0.08f}, {cx + w * 0.06f, cy - h * 0.22f},
                       {cx + w * 0.06f, cy + h * 0.22f}, {cx - w * 0.1f, cy + h * 0.08f}, {cx - w * 0.24f, cy + h * 0.08f}});
            c.FillStroke(ink::kWhite, ink::kOutline, 3);
            c.Arc(cx + w * 0.08f, cy, w * 0.14f, -0.7f, 0.7f);
            c.SetColor(ink::kWhite);
            c.Stroke(6);
            break;
        case 6:  // pause
            for (float dx : {-0.13f, 0.13f}) {
                c.RoundedRect(cx + w * dx - w * 0.07f, cy - h * 0.24f, w * 0.14f, h * 0.48f, 5);
                c.FillStroke(ink::kWhite, ink::kOutline, 3);
            }
            break;
        case 7: {  // settings: a gear
            c.NewPath();
            // The 32 points are 11.25 degrees apart, and i / 2 puts them in pairs that alternate
            // between the outer and inner radius. Points 0 and 1 form a tooth, 2 and 3 a gap, 4
            // and 5 the next tooth, which makes eight teeth.
            for (int i = 0; i < 32; ++i) {
                const float a = static_cast<float>(i) * kPi / 16;
                const float r = (i / 2) % 2 == 0 ? w * 0.34f : w * 0.25f;
                if (i == 0) c.MoveTo(cx + r * std::cos(a), cy + r * std::sin(a));
                else c.LineTo(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            c.ClosePath();
            c.FillStroke(ink::kWhite, ink::kOutline, 3);
            // The hub is a disc in the outline colour and not a real hole, so the button behind
            // the icon does not show through it.
            c.Circle(cx, cy, w * 0.1f);
            c.FillStroke(ink::kOutline, ink::kOutline, 1);
            break;
        }
        default:  // music
            c.Circle(cx - w * 0.12f, cy + h * 0.16f, w * 0.09f);
            c.FillStroke(ink::kWhite, ink::kOutline, 3);
            c.Rect(cx - w * 0.05f, cy - h * 0.24f, 8, h * 0.4f);
            c.FillStroke(ink::kWhite, ink::kOutline, 2);
            c.Polygon({{cx - w * 0.05f, cy - h * 0.24f}, {cx + w * 0.2f, cy - h * 0.16f}, {cx + w * 0.2f, cy - h * 0.04f},
                       {cx - w * 0.05f, cy - h * 0.12f}});
            c.FillStroke(ink::kWhite, ink::kOutline, 3);
            break;
    }
}

void PaintShieldIcon(Canvas& c) {
    const float w = W(c), h = H(c);
    c.NewPath();
    c.MoveTo(w / 2, 8);
    // The path runs clockwise from the top centre, and the left side repeats the right side's
    // control points mirrored, so both sides have to be edited together.
    c.CurveTo(w * 0.7f, 18, w * 0.85f, 18, w - 10, 20);
    c.CurveTo(w - 10, h * 0.6f, w * 0.75f, h * 0.82f, w / 2, h - 8);
    c.CurveTo(w * 0.25f, h * 0.82f, 10, h * 0.6f, 10, 20);
    c.CurveTo(w * 0.15f, 18, w * 0.3f, 18, w / 2, 8);
    c.ClosePath();
    c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kCyan, 0.2f)}, {1, ink::kBlue}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    StarPath(c, w / 2, h * 0.48f, w * 0.2f, w * 0.09f);
    c.FillStroke(ink::kWhite, ink::kOutline, 3);
}

void PaintTankIcon(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(12, h * 0.62f, w - 24, h * 0.24f, h * 0.12f);
    c.FillStroke(Hex(0x3a3f4c), ink::kOutline, 4);
    c.RoundedRect(18, h * 0.44f, w - 36, h * 0.2f, 8);
    c.FillStroke(Hex(0x6f9a4a), ink::kOutline, 4);
    c.Arc(w * 0.45f, h * 0.44f, w * 0.18f, kPi, 2 * kPi);
    // Closing the half-circle gives the turret's flat base an outline too; a fill alone would
    // close the shape but leave that edge without a line.
    c.ClosePath();
    c.FillStroke(Hex(0x6f9a4a), ink::kOutline, 4);
    c.RoundedRect(w * 0.58f, h * 0.3f, w * 0.36f, 10, 5);
    c.FillStroke(Hex(0x4d6e33), ink::kOutline, 3);
}

void PaintVideoIcon(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(8, h * 0.2f, w * 0.64f, h * 0.6f, 14);
    c.FillStroke(ink::kPurple, ink::kOutline, kUiLine);
    c.Polygon({{w * 0.7f, h * 0.5f}, {w - 8, h * 0.24f}, {w - 8, h * 0.76f}});
    c.FillStroke(ink::kPurple, ink::kOutline, kUiLine);
    c.Polygon({{w * 0.28f, h * 0.36f}, {w * 0.48f, h * 0.5f}, {w * 0.28f, h * 0.64f}});
    c.SetColor(ink::kWhite);
    c.Fill();
}

// The jar's glass with its coins; the lid is a picture of its own so that it can come off.
void PaintJarBody(Canvas& c, float top) {
    const float w = W(c), h = H(c);
    c.RoundedRect(10, top, w - 20, h - top - 4, 36);
    c.SetColor(WithAlpha(Hex(0xcdeeff), 0.6f));
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
    // Contents are placed relative to the glass below top, not to the whole canvas. The whole jar
    // has 240 - 43.2 = 196.8 pixels here and the separate body 200 - 4 = 196, so the two pictures
    // show practically the same jar.
    const float body = h - top;
    for (int i = 0; i < 5; ++i) {
        // Centres are 20 pixels apart on a 200-wide jar while the coins have radius 16, so each
        // later coin overlaps the one before it. The i % 2 term lifts every second coin by 0.06 of
        // the glass.
        const float x = w * (0.3f + 0.1f * static_cast<float>(i));
        const float y = top + body * (0.74f - 0.06f * static_cast<float>(i % 2));
        c.Circle(x, y, 16);
        c.FillStroke(ink::kGold, ink::kOutline, 3);
    }
    c.RoundedRect(26, top + body * 0.1f, 14, body * 0.48f, 7);
    c.SetColor(WithAlpha(ink::kWhite, 0.7f));
    c.Fill();
}

// Takes its rectangle from the caller and not from the canvas, because the same lid is painted
// both on top of a whole jar and alone on a small canvas of its own.
void PaintJarLid(Canvas& c, float x, float y, float w, float h, Color face) {
    c.RoundedRect(x, y, w, h, 8);
    c.FillStroke(face, ink::kOutline, kUiLine);
    c.RoundedRect(x + 10, y + 5, w - 20, h * 0.3f, 4);
    c.SetColor(WithAlpha(ink::kWhite, 0.35f));
    c.Fill();
}

// A whole jar: the map's jar buttons.
void PaintJar(Canvas& c, Color lid) {
    const float w = W(c), h = H(c);
    // On the 240-high jar the lid ends at y 39.6 and the glass begins at 43.2; their outlines, 5
    // pixels wide, close that gap. Moving either one alone would open it or make the shapes
    // overlap.
    PaintJarBody(c, h * 0.18f);
    PaintJarLid(c, w * 0.2f, 6, w * 0.6f, h * 0.14f, lid);
}

// Rays behind an opening jar.
void PaintGlow(Canvas& c) {
    const float w = W(c), r = w / 2;
    c.Circle(r, r, r - 2);
    // The last stop is fully transparent at the circle's edge, so the glow fades out without a
    // visible rim.
    c.SetRadialGradient(r, r, 4, r - 2, {{0, WithAlpha(ink::kYellow, 0.95f)}, {0.5f, WithAlpha(ink::kGold, 0.5f)}, {1, WithAlpha(ink::kGold, 0)}});
    c.Fill();
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, one every 30 degrees, each a thin triangle 0.12 radians (about 7 degrees)
        // wide from the centre to 4 pixels short of the edge.
        const float a = static_cast<float>(i) * kPi / 6, b = a + 0.12f;
        c.Polygon({{r, r}, {r + std::cos(a) * (r - 4), r + std::sin(a) * (r - 4)}, {r + std::cos(b) * (r - 4), r + std::sin(b) * (r - 4)}});
        c.SetColor(WithAlpha(ink::kWhite, 0.55f));
        c.Fill();
    }
}

// Two loops: lives without a number.
void PaintInfinity(Canvas& c) {
    const float w = W(c), h = H(c);
    const float ry = h * 0.3f, rx = w * 0.2f;
    // Both loops get their outline in the first pass and their red in the second. Finishing one
    // loop at a time would draw the second outline across the first loop's red where they meet in
    // the middle. Widths 22 and 12 leave a 5-pixel rim.
    for (int pass = 0; pass < 2; ++pass) {
        c.Ellipse(w * 0.3f, h / 2, rx, ry);
        c.SetColor(pass == 0 ? ink::kOutline : ink::kRed);
        c.Stroke(pass == 0 ? 22 : 12);
        c.Ellipse(w * 0.7f, h / 2, rx, ry);
        c.Stroke(pass == 0 ? 22 : 12);
    }
}

void PaintSlot(Canvas& c, bool selected) {
    const float w = W(c), h = H(c);
    // The selected picture is only a frame with an empty middle, traced on the same rectangle as
    // the plain slot, so it can lie over one. The 12-pixel stroke reaches 6 pixels outwards,
    // exactly to the canvas edge, so a wider one would be cut off.
    if (selected) {
        c.RoundedRect(6, 6, w - 12, h - 12, 30);
        c.SetColor(ink::kYellow);
        c.Stroke(12);
        c.RoundedRect(6, 6, w - 12, h - 12, 30);
        c.SetColor(ink::kOutline);
        c.Stroke(3);
        return;
    }
    c.RoundedRect(6, 6, w - 12, h - 12, 30);
    c.SetLinearGradient(0, 0, 0, h, {{0, Hex(0xfff6e0)}, {1, Hex(0xf5ddb0)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(kUiLine);
}

void PaintBar(Canvas& c, bool fill) {
    const float w = W(c), h = H(c);
    c.RoundedRect(3, 3, w - 6, h - 6, (h - 6) / 2);
    // The fill has no outline of its own; it uses the same pill shape and canvas size as the back,
    // which carries the outline.
    if (fill) {
        c.SetLinearGradient(0, 0, 0, h, {{0, Lighter(ink::kGreen, 0.3f)}, {1, ink::kLeaf}});
        c.Fill();
        c.RoundedRect(12, 6, w - 24, h * 0.25f, h * 0.12f);
        c.SetColor(WithAlpha(ink::kWhite, 0.4f));
        c.Fill();
    } else {
        c.FillStroke(Hex(0x3b2f4a), ink::kOutline, 4);
    }
}

void PaintTapHand(Canvas& c) {
    const float w = W(c), h = H(c);
    c.RoundedRect(w * 0.36f, 8, w * 0.22f, h * 0.55f, w * 0.11f);  // finger
    c.RoundedRect(w * 0.2f, h * 0.4f, w * 0.62f, h * 0.52f, 28);   // palm
    c.FillStroke(ink::kWhite, ink::kOutline, kUiLine);
    for (int i = 0; i < 3; ++i) {
        const float a = -kPi * 0.75f + static_cast<float>(i) * kPi * 0.25f;
        c.MoveTo(w * 0.47f + std::cos(a) * 30, 40 + std::sin(a) * 30);
        c.LineTo(w * 0.47f + std::cos(a) * 46, 40 + std::sin(a) * 46);
    }
    c.SetColor(ink::kOutline);
    c.Stroke(5);
}

}  // namespace

void UiArt::Paint(engine::AtlasBuilder& b) {
    const struct {
        const char* name;
        Color face;
    } buttons[] = {{"ui_button_green", ink::kGreen}, {"ui_button_orange", ink::kOrange}, {"ui_button_blue", ink::kBlue},
                   {"ui_button_red", ink::kRed}, {"ui_button_purple", ink::kPurple}};
    for (const auto& btn : buttons) {
        // The lambdas hold their own copy of the colour, so they do not depend on the loop
        // variable or the local table, whenever the builder runs them.
        const Color face = btn.face;
        b.Add(btn.name, 360, 130, 0.5f, 0.5f, 100, [face](Canvas& c) { PaintButton(c, face); });
        // Each row of the table yields two sprites, for example "ui_button_green" and
        // "ui_button_green_round".
        b.Add(std::string(btn.name) + "_round", 140, 148, 0.5f, 0.5f, 100, [face](Canvas& c) { PaintRoundButton(c, face); });
    }
    b.Add("ui_panel", 800, 560, 0.5f, 0.5f, 100, [](Canvas& c) { PaintPanel(c, Hex(0xfff3d6), ink::kOrange); });
    b.Add("ui_panel_dark", 800, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintPanel(c, Hex(0x4b3d63), Hex(0x2f2545)); });
    b.Add("ui_heart", 110, 100, 0.5f, 0.5f, 100, [](Canvas& c) { PaintHeart(c, false); });
    b.Add("ui_heart_fill", 110, 100, 0.5f, 0.5f, 100, [](Canvas& c) { PaintHeart(c, true); });
    b.Add("ui_coin", 96, 96, 0.5f, 0.5f, 100, PaintCoin);
    b.Add("ui_star", 120, 120, 0.5f, 0.5f, 100, [](Canvas& c) { PaintStar(c, true); });
    b.Add("ui_star_empty", 120, 120, 0.5f, 0.5f, 100, [](Canvas& c) { PaintStar(c, false); });
    b.Add("ui_lock", 100, 120, 0.5f, 0.5f, 100, PaintLock);
    // The order here is the state number that PaintLevelIcon receives, so a new state needs an
    // entry here, a face colour there and a higher loop limit.
    const char* states[] = {"level_icon_unstarted", "level_icon_started", "level_icon_passed", "level_icon_withstar"};
    for (int s = 0; s < 4; ++s) b.Add(states[s], 180, 186, 0.5f, 0.5f, 100, [s](Canvas& c) { PaintLevelIcon(c, s); });
    b.Add("ui_time_badge", 200, 64, 0.5f, 0.5f, 100, PaintTimeBadge);
    b.Add("ui_arrow_left", 120, 110, 0.5f, 0.5f, 100, [](Canvas& c) { PaintArrow(c, false); });
    b.Add("ui_arrow_right", 120, 110, 0.5f, 0.5f, 100, [](Canvas& c) { PaintArrow(c, true); });
    b.Add("ui_spinner", 128, 128, 0.5f, 0.5f, 100, PaintSpinner);
    // A name's position is the kind passed to Glyph: "ui_icon_music" is 5 and "ui_icon_pause" 6.
    // Add new names at the end, with a matching case, and raise the loop limit below.
    const char* glyphs[] = {"ui_icon_play", "ui_icon_restart", "ui_icon_menu", "ui_icon_next", "ui_icon_sound", "ui_icon_music",
                            "ui_icon_pause", "ui_icon_gear"};
    for (int g = 0; g < 8; ++g) b.Add(glyphs[g], 100, 100, 0.5f, 0.5f, 100, [g](Canvas& c) { Glyph(c, g); });
    b.Add("ui_icon_shield", 110, 120, 0.5f, 0.5f, 100, PaintShieldIcon);
    b.Add("ui_icon_tank", 140, 100, 0.5f, 0.5f, 100, PaintTankIcon);
    b.Add("ui_icon_video", 120, 90, 0.5f, 0.5f, 100, PaintVideoIcon);
    b.Add("ui_jar", 200, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJar(c, ink::kRed); });
    b.Add("ui_jar_gold", 200, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJar(c, ink::kGold); });
    b.Add("ui_jar_purple", 200, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJar(c, ink::kPurple); });
    b.Add("ui_jar_body", 200, 200, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJarBody(c, 4); });
    b.Add("ui_jar_lid", 130, 44, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJarLid(c, 4, 4, W(c) - 8, H(c) - 8, ink::kRed); });
    b.Add("ui_jar_lid_gold", 130, 44, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJarLid(c, 4, 4, W(c) - 8, H(c) - 8, ink::kGold); });
    b.Add("ui_jar_lid_purple", 130, 44, 0.5f, 0.5f, 100, [](Canvas& c) { PaintJarLid(c, 4, 4, W(c) - 8, H(c) - 8, ink::kPurple); });
    b.Add("ui_glow", 256, 256, 0.5f, 0.5f, 100, PaintGlow);
    b.Add("ui_infinity", 160, 90, 0.5f, 0.5f, 100, PaintInfinity);
    b.Add("ui_slot", 220, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintSlot(c, false); });
    b.Add("ui_slot_selected", 220, 240, 0.5f, 0.5f, 100, [](Canvas& c) { PaintSlot(c, true); });
    b.Add("ui_progress_back", 700, 44, 0.5f, 0.5f, 100, [](Canvas& c) { PaintBar(c, false); });
    // The pivot is on the left edge, unlike the centred back, so scaling the fill in x makes it
    // grow to the right. It therefore belongs at the back's left end, not at its middle.
    b.Add("ui_progress_fill", 700, 44, 0.0f, 0.5f, 100, [](Canvas& c) { PaintBar(c, true); });
    // The pivot lies near the fingertip, 63 pixels from the left and 17 from the top, so placing
    // the hand at a point makes it touch that point.
    b.Add("ui_tap_hand", 140, 170, 0.45f, 0.9f, 100, PaintTapHand);
}

}  // namespace game::art
