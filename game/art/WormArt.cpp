/*
 * Draws the worm of each skin in four pictures, plus shield bubbles and blood frames that do not
 * depend on the skin. The entry point at the bottom walks the skin list, looks up colours and
 * pattern by key, and registers the pictures under names the skin supplies. A whole worm is
 * painted from back to front: feet, then the body along a curve, then the head over the curve's
 * front end. The torn half builds its own outline but shares the pattern code.
 */
#include "game/art/WormArt.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "game/art/ArtKit.h"
#include "game/art/Skins.h"

namespace game::art {

namespace {

enum class Pattern { Rings, Stripes, Dots, Stars };

struct WormLook {
    const char* key;
    Color body, belly, mark;
    Pattern pattern;
};

const WormLook kLooks[] = {
    {"green", Hex(0x7bd957), Hex(0xc9f28f), Hex(0x4fae3f), Pattern::Rings},
    {"sunny", Hex(0xffd640), Hex(0xfff0a8), Hex(0xff9a2e), Pattern::Stripes},
    {"berry", Hex(0xff7fb0), Hex(0xffc6dc), Hex(0xc2407d), Pattern::Dots},
    {"ocean", Hex(0x4fb3ff), Hex(0xb6e2ff), Hex(0xffffff), Pattern::Stripes},
    {"tiger", Hex(0xff9a3c), Hex(0xffd3a1), Hex(0x3d2b2b), Pattern::Stripes},
    {"cosmo", Hex(0x8f6cf0), Hex(0xc9b6ff), Hex(0xffe45c), Pattern::Stars},
};

// A skin key without a row in the table ends in an exception, not in default colours, so a new
// skin needs a row here with the same key.
const WormLook& LookOf(const std::string& key) {
    for (const WormLook& l : kLooks)
        if (key == l.key) return l;
    throw std::logic_error("WormArt: no colours for skin " + key);
}

// Changes the look's own colours alone. The cheek's pink is not part of the look, which is why
// Head takes a separate grayIcon flag.
WormLook Grayed(const WormLook& l) {
    return {l.key, Lighter(Gray(l.body), 0.15f), Lighter(Gray(l.belly), 0.15f), Gray(l.mark), l.pattern};
}

constexpr float kThick = 26;  // body thickness, pixels

// The body's centre line, a cubic Bezier from the tail to the neck.
struct Spine {
    engine::Vector2 p0, p1, p2, p3;
    engine::Vector2 At(float t) const {
        const float u = 1 - t;
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    }
    engine::Vector2 Normal(float t) const {
        const float u = 1 - t;
        const engine::Vector2 d = (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
        // The floor prevents a division by zero where the curve's derivative vanishes. The
        // derivative is turned by a quarter so that a worm heading right, (1, 0), gets (0, 1),
        // which is down on the canvas: the normal points to the belly side.
        const float len = std::fmax(1e-4f, d.magnitude());
        return {-d.y / len, d.x / len};
    }
    void Path(Canvas& c) const {
        c.MoveTo(p0.x, p0.y);
        c.CurveTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    }
};

void Markings(Canvas& c, const WormLook& look, const Spine& s, int count) {
    for (int i = 1; i <= count; ++i) {
        // Dividing by count + 1 keeps marks off both ends: seven marks fall at 1/8 to 7/8 of the
        // curve's parameter.
        const float t = static_cast<float>(i) / static_cast<float>(count + 1);
        const engine::Vector2 p = s.At(t), n = s.Normal(t);
        // Half the thickness less 1 px, so that a stripe stops just inside the body's edge.
        const float r = kThick / 2 - 1;
        switch (look.pattern) {
            case Pattern::Rings:
                c.MoveTo(p.x + n.x * r, p.y + n.y * r);
                c.LineTo(p.x - n.x * r, p.y - n.y * r);
                c.SetColor(WithAlpha(look.mark, 0.8f));
                c.Stroke(2.5f);
                break;
            case Pattern::Stripes:
                c.MoveTo(p.x + n.x * r, p.y + n.y * r);
                c.LineTo(p.x - n.x * r, p.y - n.y * r);
                c.SetColor(look.mark);
                c.Stroke(6);
                break;
            case Pattern::Dots:
                // Subtracting the normal moves the dot from the centre line towards the back, away
                // from the belly.
                c.Circle(p.x - n.x * 4, p.y - n.y * 4, 4.5f);
                c.SetColor(look.mark);
                c.Fill();
                break;
            case Pattern::Stars:
                StarPath(c, p.x - n.x * 3, p.y - n.y * 3, 6, 2.6f);
                c.SetColor(look.mark);
                c.Fill();
                break;
        }
    }
}

void Legs(Canvas& c, const WormLook& look, float x, float y) {
    for (float dx : {-6.0f, 6.0f}) {
        c.Ellipse(x + dx, y, 5, 4);
        c.FillStroke(Darker(look.body, 0.15f), ink::kOutline, 2);
    }
}

void Head(Canvas& c, const WormLook& look, float cx, float cy, bool grayIcon) {
    const float r = kThick / 2 + 5;
    // Antennae behind the head.
    for (float dx : {-5.0f, 4.0f}) {
        // The feelers start 4 px below the head's top so that the head, painted next, covers their
        // roots.
        c.MoveTo(cx + dx, cy - r + 4);
        c.CurveTo(cx + dx, cy - r - 4, cx + dx + 4, cy - r - 8, cx + dx + 7, cy - r - 9);
        c.SetColor(ink::kOutline);
        c.Stroke(2.5f);
        c.Circle(cx + dx + 7, cy - r - 9, 3.2f);
        c.FillStroke(look.mark, ink::kOutline, 1.5f);
    }
    c.Circle(cx, cy, r);
    c.FillStroke(look.body, ink::kOutline, ink::kLine);
    // The gloss is given the head's whole bounding square, so it is clipped to the circle; the
    // clip is lifted before the face.
    c.Save();
    c.Circle(cx, cy, r);
    c.Clip();
    Gloss(c, cx - r, cy - r, 2 * r, 2 * r);
    c.Restore();
    Eye(c, cx + 3, cy - 4, 7.5f, grayIcon ? 0.0f : 0.35f, 0.0f);
    c.Ellipse(cx + 8, cy + 7, 4, 2.5f);  // cheek
    c.SetColor(WithAlpha(grayIcon ? Gray(ink::kPink) : ink::kPink, 0.8f));
    c.Fill();
    c.Arc(cx + 6, cy + 3, 7, 0.35f, 1.45f);  // smile
    c.SetColor(ink::kOutline);
    c.Stroke(2);
}

void Body(Canvas& c, const WormLook& look, const Spine& s, int marks) {
    c.NewPath();
    s.Path(c);
    c.SetColor(ink::kOutline);
    // The outline is a wider stroke under the body: kThick on top leaves ink::kLine showing on
    // each side.
    c.Stroke(kThick + 2 * ink::kLine);
    s.Path(c);
    c.SetColor(look.body);
    c.Stroke(kThick);
    // Belly along the lower side, highlight along the upper side.
    c.Save();
    // The same curve is stroked again, moved straight down the canvas and not along the normal.
    // The markings follow the belly and precede the highlight, so they cover the one and lie under
    // the other.
    c.Translate(0, 5);
    s.Path(c);
    c.SetColor(WithAlpha(look.belly, 0.9f));
    c.Stroke(kThick * 0.35f);
    c.Restore();
    Markings(c, look, s, marks);
    c.Save();
    c.Translate(0, -6);
    s.Path(c);
    c.SetColor(WithAlpha(ink::kWhite, 0.35f));
    c.Stroke(kThick * 0.18f);
    c.Restore();
}

void PaintUnbent(Canvas& c, const WormLook& look) {
    const float y = static_cast<float>(c.Height()) - 17;
    const Spine s{{18, y}, {50, y}, {90, y}, {124, y}};
    Legs(c, look, 22, y + 12);
    Legs(c, look, 112, y + 12);
    Body(c, look, s, 7);
    Head(c, look, 130, y - 5, false);
}

void PaintBent(Canvas& c, const WormLook& look, bool grayIcon) {
    const float h = static_cast<float>(c.Height());
    // The curve does not reach its control points at y = 8. In the 70 px picture its middle lies
    // at (53 + 24 + 24 + 48) / 8, about y = 19, which leaves room above for half the body's
    // thickness of 13.
    const Spine s{{16, h - 17}, {16, 8}, {72, 8}, {76, h - 22}};
    Legs(c, look, 18, h - 5);
    Legs(c, look, 76, h - 5);
    Body(c, look, s, 6);
    Head(c, look, 80, h - 24, grayIcon);
}

void PaintHalf(Canvas& c, const WormLook& look) {
    const float h = static_cast<float>(c.Height()), cy = h / 2, r = kThick / 2;
    const float x0 = 18, x1 = 56;
    // Rebuilt for each use: the fill, the clip and the closing stroke. That stroke comes last and
    // outside the clip, so it covers the edges of belly and flesh at its full width.
    auto outline = [&] {
        c.NewPath();
        c.MoveTo(x0, cy - r);
        c.LineTo(x1, cy - r);
        // Torn end.
        const float teeth[] = {6, -3, 5, -4, 6, -2};
        // Six steps of 2 * r / 6 bring the jagged edge from the top corner down to exactly cy + r.
        for (int i = 0; i < 6; ++i) c.LineTo(x1 + teeth[i], cy - r + (static_cast<float>(i) + 1) * (2 * r / 6));
        c.LineTo(x0, cy + r);
        // Runs from the bottom round the left side to the top, back to where the outline began.
        c.Arc(x0, cy, r, static_cast<float>(M_PI) / 2, 3 * static_cast<float>(M_PI) / 2);
        c.ClosePath();
    };
    outline();
    c.FillStroke(look.body, ink::kOutline, ink::kLine);
    c.Save();
    outline();
    c.Clip();
    c.Rect(0, cy + 4, static_cast<float>(c.Width()), r);
    c.SetColor(WithAlpha(look.belly, 0.9f));
    c.Fill();
    Markings(c, look, Spine{{x0, cy}, {x0 + 10, cy}, {x1 - 10, cy}, {x1, cy}}, 3);
    c.Rect(x1 - 2, 0, 12, h);  // raw flesh at the tear
    c.SetColor(WithAlpha(ink::kPink, 0.9f));
    c.Fill();
    c.Restore();
    outline();
    c.SetColor(ink::kOutline);
    c.Stroke(ink::kLine);
}

void PaintShield(Canvas& c) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Ellipse(w / 2, h / 2, w / 2 - 3, h / 2 - 3);
    c.SetRadialGradient(w / 2, h / 2, 0, w / 2,
                        {{0, WithAlpha(ink::kCyan, 0.0f)}, {0.7f, WithAlpha(ink::kCyan, 0.18f)}, {1, WithAlpha(ink::kCyan, 0.5f)}});
    c.Fill(true);
    c.SetColor(WithAlpha(Lighter(ink::kCyan, 0.4f), 0.9f));
    c.Stroke(3);
    c.Save();
    c.Translate(w / 2, h / 2);
    // Under this scale a circle of radius 1 becomes an ellipse 10 px inside the picture's edges.
    // The transform is undone before the stroke so that the pen keeps an even width.
    c.Scale(w / 2 - 10, h / 2 - 10);
    c.Arc(0, 0, 1, static_cast<float>(M_PI) * 1.1f, static_cast<float>(M_PI) * 1.45f);
    c.Restore();
    c.SetColor(WithAlpha(ink::kWhite, 0.8f));
    c.Stroke(5);
}

void PaintBlood(Canvas& c, int frame) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Frames 0, 1 and 2 give 0.55, 0.77 and 0.99.
    const float grow = 0.55f + 0.22f * static_cast<float>(frame);
    const Color red = Hex(0xe8404f), dark = Hex(0xa82038);
    Rng rng(77);  // same blob shape each frame, growing
    c.NewPath();
    const int lobes = 9;
    for (int i = 0; i <= lobes; ++i) {
        const float a = static_cast<float>(i) / lobes * 2 * static_cast<float>(M_PI);
        const float rr = (0.7f + 0.3f * rng.Range(0, 1)) * grow;
        const float x = w / 2 + std::cos(a) * rr * w * 0.32f, y = h * 0.62f + std::sin(a) * rr * h * 0.3f;
        if (i == 0) c.MoveTo(x, y);
        else c.LineTo(x, y);
    }
    c.ClosePath();
    c.FillStroke(red, dark, 3);
    // Drops are seeded by frame, so they scatter anew each time, unlike the blob, and number 4, 6,
    // 8 and so on.
    Rng drops(11 + static_cast<uint32_t>(frame));
    for (int i = 0; i < 4 + 2 * frame; ++i) {
        // These angles lie between pi and 2 * pi, where the sine is negative, so the drops fly
        // upwards.
        const float a = drops.Range(3.4f, 6.0f);
        const float d = drops.Range(0.5f, 1.0f) * grow;
        c.Circle(w / 2 + std::cos(a) * d * w * 0.45f, h * 0.6f + std::sin(a) * d * h * 0.55f, drops.Range(2.5f, 5.5f));
        c.FillStroke(red, dark, 2);
    }
    c.Ellipse(w / 2 - w * 0.08f, h * 0.52f, w * 0.1f * grow, h * 0.06f * grow);
    c.SetColor(WithAlpha(ink::kWhite, 0.5f));
    c.Fill();
}

}  // namespace

void WormArt::Paint(engine::AtlasBuilder& b) {
    for (const SkinInfo& skin : Skins::List()) {
        const WormLook look = LookOf(skin.key);
        b.Add(skin.unbent, 150, 50, 0.5f, 0.0f, 100, [look](Canvas& c) { PaintUnbent(c, look); });
        b.Add(skin.bent, 100, 70, 0.5f, 0.0f, 100, [look](Canvas& c) { PaintBent(c, look, false); });
        b.Add(skin.half, 76, 42, 0.5f, 0.5f, 100, [look](Canvas& c) { PaintHalf(c, look); });
        // Same size and pivot as the bent picture, so the gray icon can take its place without
        // shifting.
        b.Add(skin.gray, 100, 70, 0.5f, 0.0f, 100, [look](Canvas& c) { PaintBent(c, Grayed(look), true); });
    }
    // Bubbles centred on the worm of each pose.
    b.Add("worm_shield_unbent", 180, 90, 0.5f, (45.0f - 25.0f) / 90.0f, 100, PaintShield);
    // The worm is 70 px tall with its pivot at the foot, so its middle is 35 px up. Putting the
    // bubble's pivot 55 - 35 = 20 px above its bottom edge lines up the two centres; a new worm
    // height needs a new pivot here.
    b.Add("worm_shield_bent", 130, 110, 0.5f, (55.0f - 35.0f) / 110.0f, 100, PaintShield);
    for (int f = 0; f < kBloodFrames; ++f)
        b.Add("worm_blood_" + std::to_string(f), 130, 70, 0.5f, 0.3f, 100, [f](Canvas& c) { PaintBlood(c, f); });
}

}  // namespace game::art
