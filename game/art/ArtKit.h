#pragma once
// Shared pieces of the game's painted look: the palette, colour helpers, a small seeded random
// source (so every paint gives the same pixels) and shapes used by several painters.
#include <cstdint>

#include "engine/atlas/Canvas.h"

namespace game::art {

using engine::Canvas;
using engine::Color;

constexpr Color Hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, a};
}
Color Mix(Color a, Color b, float t);  // t = 0 gives a
inline Color Lighter(Color c, float t = 0.3f) { return Mix(c, {1, 1, 1, c.a}, t); }
inline Color Darker(Color c, float t = 0.3f) { return Mix(c, {0, 0, 0, c.a}, t); }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color Gray(Color c);  // same lightness, no hue

// The one palette every sprite is painted from.
namespace ink {
constexpr Color kOutline = Hex(0x2e2438);     // all outlines: a dark plum, never pure black
constexpr Color kWhite = Hex(0xfffdf6);
constexpr Color kShadow = Hex(0x2e2438, 0.25f);
constexpr Color kShine = Hex(0xffffff, 0.45f);
constexpr Color kRed = Hex(0xf0524f);
constexpr Color kOrange = Hex(0xff9a3c);
constexpr Color kYellow = Hex(0xffd23f);
constexpr Color kGold = Hex(0xffc21a);
constexpr Color kGreen = Hex(0x6fd65a);
constexpr Color kLeaf = Hex(0x3fae4a);
constexpr Color kBlue = Hex(0x4aa8ff);
constexpr Color kCyan = Hex(0x5ef2ff);
constexpr Color kPurple = Hex(0x9a6cf0);
constexpr Color kPink = Hex(0xff86b8);
constexpr Color kSteel = Hex(0xb8c4d6);
constexpr Color kIron = Hex(0x6c7a8f);
constexpr Color kWood = Hex(0xc98a4b);
constexpr Color kDirt = Hex(0x9c6a43);
constexpr Color kStone = Hex(0x9a98a8);
constexpr float kLine = 3.0f;  // outline width of world sprites, pixels
}  // namespace ink

// Deterministic random numbers for scattering details (xorshift).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 1u) {}
    uint32_t Next();
    float Range(float lo, float hi);  // uniform in [lo, hi]
private:
    uint32_t s_;
};

// Five-pointed star path centred at (cx, cy), point up.
void StarPath(Canvas& c, float cx, float cy, float outer, float inner);
// A soft white gloss on the upper part of a shape already in the clip.
void Gloss(Canvas& c, float x, float y, float w, float h);
// A cartoon eye looking right: white, pupil and a glint.
void Eye(Canvas& c, float cx, float cy, float r, float lookX = 0.35f, float lookY = 0.0f);
// A dark ground shadow ellipse.
void GroundShadow(Canvas& c, float cx, float cy, float rx, float ry);

}  // namespace game::art
