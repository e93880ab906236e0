/*
 * Colour helpers, a seeded random source and small drawing routines that the sprite painters
 * share. The shapes draw straight onto the caller's canvas, where y grows downwards; StarPath only
 * lays a path and leaves filling to the caller.
 */
#include "game/art/ArtKit.h"

#include <cmath>

namespace game::art {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Gray(Color c) {
    const float l = 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {l, l, l, c.a};
}

// These shifts would keep a zero state at zero forever, hence the constructor's swap of seed 0 for
// 1.
uint32_t Rng::Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 100001u) / 100000.0f; }

void StarPath(Canvas& c, float cx, float cy, float outer, float inner) {
    for (int i = 0; i < 10; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Steps of 36 degrees from -90, which is up.
        const float a = -static_cast<float>(M_PI) / 2 + static_cast<float>(i) * static_cast<float>(M_PI) / 5;
        const float x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) c.MoveTo(x, y);
        else c.LineTo(x, y);
    }
    c.ClosePath();
}

void Gloss(Canvas& c, float x, float y, float w, float h) {
    c.Ellipse(x + w / 2, y + h * 0.3f, w * 0.42f, h * 0.22f);
    c.SetLinearGradient(0, y, 0, y + h * 0.55f, {{0, ink::kShine}, {1, WithAlpha(ink::kWhite, 0)}});
    c.Fill();
}

void Eye(Canvas& c, float cx, float cy, float r, float lookX, float lookY) {
    c.Circle(cx, cy, r);
    // The outline grows with the eye but stays at least 1.5 px: r = 5 would give 1.1.
    c.FillStroke(ink::kWhite, ink::kOutline, std::fmax(1.5f, r * 0.22f));
    c.Circle(cx + r * lookX, cy + r * lookY, r * 0.55f);
    c.SetColor(ink::kOutline);
    c.Fill();
    c.Circle(cx + r * (lookX + 0.2f), cy + r * (lookY - 0.25f), r * 0.2f);
    c.SetColor(ink::kWhite);
    c.Fill();
}

void GroundShadow(Canvas& c, float cx, float cy, float rx, float ry) {
    c.Ellipse(cx, cy, rx, ry);
    c.SetColor(ink::kShadow);
    c.Fill();
}

}  // namespace game::art
