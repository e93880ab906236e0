/*
 * Draws the title and cutscene sprites from simple shapes and registers them with the atlas
 * builder. StoryArt::Paint hands over a name, pixel size, pivot, scale and painter function; the
 * painter reads the size back from its canvas and places shapes as fractions of it. Later shapes
 * cover earlier ones, so the order of calls in a painter is its layering. The teapot's lid and the
 * duck's wing are sprites of their own and are absent from the body pictures.
 */
#include "game/art/StoryArt.h"

#include <cmath>

#include "game/art/ArtKit.h"

namespace game::art {

namespace {

constexpr float kPi = static_cast<float>(M_PI);
float W(const Canvas& c) { return static_cast<float>(c.Width()); }
float H(const Canvas& c) { return static_cast<float>(c.Height()); }

// Body and lid take their shades from kTeapot, duck and wing from kDuck, so the separate sprites
// still match when a base colour changes here.
constexpr Color kTeapot = Hex(0x5fb8e8);
constexpr Color kDuck = Hex(0xffd84a);
constexpr Color kBeak = Hex(0xff8a2a);

// Body, spout and handle; the lid is its own piece so it can hop. Canvas y grows downwards.
void PaintTeapot(Canvas& c) {
    const float w = W(c), h = H(c), l = ink::kLine * 1.5f;
    c.NewPath();
    // The spout's root at 0.72 of the width lies inside the body, whose right edge is at 0.78, so
    // the body painted later hides the joint.
    c.MoveTo(w * 0.72f, h * 0.55f);
    c.CurveTo(w * 0.86f, h * 0.5f, w * 0.9f, h * 0.3f, w * 0.97f, h * 0.22f);
    c.LineTo(w * 0.99f, h * 0.27f);
    c.CurveTo(w * 0.94f, h * 0.38f, w * 0.9f, h * 0.66f, w * 0.72f, h * 0.75f);
    c.ClosePath();
    c.FillStroke(Darker(kTeapot, 0.1f), ink::kOutline, l);
    // The handle is a left half-circle stroked twice: outline at 4 l, then colour at 2 l, which
    // leaves a rim of l on both sides. The arc is traced again because a stroke uses up its path.
    c.Arc(w * 0.2f, h * 0.55f, h * 0.2f, kPi * 0.5f, kPi * 1.5f);
    c.SetColor(ink::kOutline);
    c.Stroke(l * 4);
    c.Arc(w * 0.2f, h * 0.55f, h * 0.2f, kPi * 0.5f, kPi * 1.5f);
    c.SetColor(Darker(kTeapot, 0.15f));
    c.Stroke(l * 2);
    c.Ellipse(w * 0.48f, h * 0.6f, w * 0.3f, h * 0.36f);
    c.SetLinearGradient(0, h * 0.25f, 0, h, {{0, Lighter(kTeapot, 0.2f)}, {1, Darker(kTeapot, 0.15f)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(l);
    // The clip keeps the gloss inside the belly; without the Restore it would also cut the band
    // and eyes that follow.
    c.Save();
    c.Ellipse(w * 0.48f, h * 0.6f, w * 0.3f, h * 0.36f);
    c.Clip();
    Gloss(c, w * 0.2f, h * 0.26f, w * 0.5f, h * 0.3f);
    c.Restore();
    c.Rect(w * 0.2f, h * 0.66f, w * 0.56f, h * 0.08f);
    c.SetColor(WithAlpha(ink::kWhite, 0.8f));
    c.Fill();
    Eye(c, w * 0.42f, h * 0.5f, h * 0.07f);
    Eye(c, w * 0.56f, h * 0.5f, h * 0.07f);
}

void PaintTeapotLid(Canvas& c) {
    const float w = W(c), h = H(c), l = ink::kLine * 1.5f;
    c.Circle(w / 2, h * 0.25f, h * 0.18f);
    c.FillStroke(ink::kYellow, ink::kOutline, l);
    c.Ellipse(w / 2, h * 0.72f, w * 0.45f, h * 0.22f);
    c.FillStroke(Lighter(kTeapot, 0.1f), ink::kOutline, l);
}

void PaintDuck(Canvas& c) {
    const float w = W(c), h = H(c), l = ink::kLine * 1.5f;
    GroundShadow(c, w * 0.5f, h * 0.95f, w * 0.36f, h * 0.04f);
    c.Polygon({{w * 0.3f, h * 0.82f}, {w * 0.36f, h * 0.95f}, {w * 0.46f, h * 0.95f}});
    c.FillStroke(kBeak, ink::kOutline, l);
    c.Ellipse(w * 0.42f, h * 0.66f, w * 0.36f, h * 0.22f);
    c.SetLinearGradient(0, h * 0.45f, 0, h * 0.9f, {{0, Lighter(kDuck, 0.2f)}, {1, Darker(kDuck, 0.1f)}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(l);
    c.Circle(w * 0.7f, h * 0.32f, h * 0.2f);
    c.SetColor(kDuck);
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(l);
    c.Ellipse(w * 0.92f, h * 0.38f, w * 0.08f, h * 0.05f);
    c.FillStroke(kBeak, ink::kOutline, l);
    Eye(c, w * 0.74f, h * 0.28f, h * 0.06f);
}

void PaintDuckWing(Canvas& c) {
    const float w = W(c), h = H(c);
    c.Ellipse(w * 0.5f, h * 0.5f, w * 0.46f, h * 0.4f);
    c.FillStroke(Darker(kDuck, 0.12f), ink::kOutline, ink::kLine * 1.5f);
}

// A ribbon banner behind the title text.
void PaintBanner(Canvas& c) {
    const float w = W(c), h = H(c);
    for (float side : {0.0f, 1.0f}) {
        // On the 1100-pixel banner the left tail runs from x 6 to 132 with its notch at 55; the
        // ribbon painted later starts at 88 and hides the inner end. The right tail mirrors it.
        const float x = side == 0 ? 6 : w - 6;
        const float in = side == 0 ? w * 0.12f : w * 0.88f;
        c.Polygon({{x, h * 0.3f}, {in, h * 0.3f}, {in, h * 0.95f}, {x, h * 0.95f}, {side == 0 ? w * 0.05f : w * 0.95f, h * 0.62f}});
        c.FillStroke(Darker(ink::kOrange, 0.25f), ink::kOutline, 6);
    }
    c.RoundedRect(w * 0.08f, 6, w * 0.84f, h * 0.76f, 24);
    c.SetLinearGradient(0, 0, 0, h * 0.8f, {{0, Lighter(ink::kOrange, 0.25f)}, {1, ink::kOrange}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(8);
    Gloss(c, w * 0.1f, 10, w * 0.8f, h * 0.3f);
}

// Expects a square canvas, since the width alone sets both the centre and the radius.
void IconDisc(Canvas& c, Color face) {
    const float w = W(c);
    c.Circle(w / 2, w / 2, w / 2 - 5);
    c.SetLinearGradient(0, 0, 0, w, {{0, Lighter(face, 0.25f)}, {1, face}});
    c.Fill(true);
    c.SetColor(ink::kOutline);
    c.Stroke(6);
}

void PaintChatIcon(Canvas& c) {
    const float w = W(c);
    IconDisc(c, ink::kBlue);
    c.RoundedRect(w * 0.22f, w * 0.26f, w * 0.56f, w * 0.36f, w * 0.1f);
    c.FillStroke(ink::kWhite, ink::kOutline, 4);
    c.Polygon({{w * 0.34f, w * 0.6f}, {w * 0.3f, w * 0.76f}, {w * 0.48f, w * 0.61f}});
    c.FillStroke(ink::kWhite, ink::kOutline, 4);
    for (int i = 0; i < 3; ++i) {
        c.Circle(w * (0.37f + 0.13f * static_cast<float>(i)), w * 0.44f, w * 0.04f);
        c.SetColor(ink::kBlue);
        c.Fill();
    }
}

void PaintGroupIcon(Canvas& c) {
    const float w = W(c);
    IconDisc(c, ink::kPurple);
    // The middle figure comes last to stand in front, 1.15 times as big and raised by big - 1,
    // which is 0.15 of the width or 21 pixels.
    for (float dx : {-0.15f, 0.15f, 0.0f}) {
        const float big = dx == 0 ? 1.15f : 1;
        c.Circle(w * (0.5f + dx), w * (0.38f - (big - 1)), w * 0.09f * big);
        c.FillStroke(ink::kWhite, ink::kOutline, 4);
        c.Ellipse(w * (0.5f + dx), w * (0.66f - (big - 1)), w * 0.14f * big, w * 0.12f * big);
        c.FillStroke(ink::kWhite, ink::kOutline, 4);
    }
}

}  // namespace

void StoryArt::Paint(engine::AtlasBuilder& b) {
    b.Add("story_teapot", 300, 220, 0.5f, 0.0f, 100, PaintTeapot);
    b.Add("story_teapot_lid", 130, 70, 0.5f, 0.0f, 100, PaintTeapotLid);
    b.Add("story_duck", 200, 160, 0.5f, 0.0f, 100, PaintDuck);
    // The pivot is 16 pixels from the left end, so the wing turns about its root and not its
    // centre.
    b.Add("story_duck_wing", 80, 50, 0.2f, 0.5f, 100, PaintDuckWing);
    b.Add("ui_title_banner", 1100, 260, 0.5f, 0.5f, 100, PaintBanner);
    b.Add("ui_icon_chat", 140, 140, 0.5f, 0.5f, 100, PaintChatIcon);
    b.Add("ui_icon_group", 140, 140, 0.5f, 0.5f, 100, PaintGroupIcon);
}

}  // namespace game::art
