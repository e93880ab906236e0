#include "game/art/MapArt.h"

#include <cmath>

#include "game/art/ArtKit.h"
#include "game/art/GameArt.h"

namespace game::art {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMargin = 0.06f;  // of the height, below the first stop and above the last: room for its time badge

struct MapZone {
    Color top, bottom, ground, detail;
};

// Bottom to top: meadow, canyon, night.
const MapZone kMapZones[GameArt::kZones] = {
    {Hex(0x9fe08a), Hex(0x6fc65a), Hex(0x58b04a), Hex(0x3f8f3a)},
    {Hex(0xf6b27a), Hex(0xe58f55), Hex(0xcf7645), Hex(0x9c4f33)},
    {Hex(0x1f2a5c), Hex(0x3c4a8a), Hex(0x2e3870), Hex(0xf4f0d0)},
};

float PixelX(engine::Vector2 f) { return f.x * MapArt::kWidth; }
float PixelY(engine::Vector2 f) { return (1 - f.y) * MapArt::kHeight; }  // canvas rows run down

void PaintZones(Canvas& c) {
    const float band = static_cast<float>(MapArt::kHeight) / GameArt::kZones;
    for (int z = 0; z < GameArt::kZones; ++z) {
        const float y1 = MapArt::kHeight - band * static_cast<float>(z), y0 = y1 - band;
        c.Rect(0, y0, MapArt::kWidth, band);
        c.SetLinearGradient(0, y0, 0, y1, {{0, kMapZones[z].top}, {1, kMapZones[z].bottom}});
        c.Fill();
    }
    // Soft seams between the zones.
    for (int z = 1; z < GameArt::kZones; ++z) {
        const float y = MapArt::kHeight - band * static_cast<float>(z);
        c.Rect(0, y - 40, MapArt::kWidth, 80);
        c.SetLinearGradient(0, y - 40, 0, y + 40,
                            {{0, WithAlpha(kMapZones[z].bottom, 0)}, {0.5f, WithAlpha(Mix(kMapZones[z].bottom, kMapZones[z - 1].top, 0.5f), 0.9f)},
                             {1, WithAlpha(kMapZones[z - 1].top, 0)}});
        c.Fill();
    }
}

// Bushes in the meadow, rocks in the canyon, stars at night, kept off the road's middle.
void PaintDetails(Canvas& c) {
    Rng rng(2024);
    const float band = static_cast<float>(MapArt::kHeight) / GameArt::kZones;
    for (int z = 0; z < GameArt::kZones; ++z) {
        const float yTop = MapArt::kHeight - band * static_cast<float>(z + 1);
        for (int i = 0; i < 26; ++i) {
            const float x = rng.Range(20, MapArt::kWidth - 20), y = rng.Range(yTop + 30, yTop + band - 30);
            const float r = rng.Range(10, 26);
            const Color d = kMapZones[z].detail;
            c.NewPath();
            if (z == 0) {
                c.Circle(x, y, r);
                c.Circle(x + r * 0.9f, y + r * 0.2f, r * 0.75f);
                c.FillStroke(d, ink::kOutline, 2);
            } else if (z == 1) {
                c.Polygon({{x - r, y + r * 0.6f}, {x - r * 0.4f, y - r * 0.7f}, {x + r * 0.7f, y - r * 0.4f}, {x + r, y + r * 0.6f}});
                c.FillStroke(d, ink::kOutline, 2);
            } else {
                StarPath(c, x, y, r * 0.5f, r * 0.22f);
                c.SetColor(WithAlpha(d, rng.Range(0.5f, 1)));
                c.Fill();
            }
        }
    }
}

// A smooth road through every stop: Catmull-Rom segments as cubic curves.
void RoadPath(Canvas& c) {
    c.NewPath();
    auto at = [](int i) {
        const int k = i < 0 ? 0 : (i >= MapArt::kStops ? MapArt::kStops - 1 : i);
        const engine::Vector2 f = MapArt::Stop(k);
        return engine::Vector2{PixelX(f), PixelY(f)};
    };
    const engine::Vector2 first = at(0);
    c.MoveTo(first.x, MapArt::kHeight + 10);
    c.LineTo(first.x, first.y);
    for (int i = 0; i + 1 < MapArt::kStops; ++i) {
        const engine::Vector2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        c.CurveTo(p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
}

void PaintRoad(Canvas& c) {
    RoadPath(c);
    c.SetColor(ink::kOutline);
    c.Stroke(46);
    RoadPath(c);
    c.SetColor(Hex(0xf3dfae));
    c.Stroke(38);
    RoadPath(c);
    c.SetColor(WithAlpha(Hex(0xd9b978), 0.8f));
    c.Stroke(10);
    // A faded marker on the road at every stop: a level's icon covers its own, and stops that have
    // no level yet show only the marker, never an empty icon.
    for (int i = 0; i < MapArt::kStops; ++i) {
        const engine::Vector2 f = MapArt::Stop(i);
        c.NewPath();
        c.Ellipse(PixelX(f), PixelY(f) + 20, 22, 11);
        c.FillStroke(WithAlpha(Hex(0xb79a62), 0.45f), WithAlpha(ink::kOutline, 0.3f), 2);
    }
}

void PaintMap(Canvas& c) {
    PaintZones(c);
    PaintDetails(c);
    PaintRoad(c);
}

}  // namespace

engine::Vector2 MapArt::Stop(int i) {
    const float t = static_cast<float>(i) / static_cast<float>(kStops - 1);
    // Six stops per swing; the phase keeps neighbours apart sideways as well as upward.
    const float x = 0.5f + 0.32f * std::sin(static_cast<float>(i) * kPi / 3 + kPi / 6);
    return {x, kMargin + (1 - 2 * kMargin) * t};
}

void MapArt::Paint(engine::AtlasBuilder& b) { b.Add(kPicture, kWidth, kHeight, 0.5f, 0.5f, 100, PaintMap); }

}  // namespace game::art
