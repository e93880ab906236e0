#pragma once
// Plain pictures of chosen sizes in the main sprite source, for builds that need sprite geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/SpriteSource.h"

inline void AddTestSprite(const std::string& name, int w, int h, float pivotX, float pivotY, float ppu) {
    auto& source = engine::SpriteSource::Main();
    auto texture = source.AddTexture(w, h, std::vector<std::uint8_t>(static_cast<size_t>(w * h * 4), 255));
    engine::Sprite s;
    s.name = name;
    s.texture = texture;
    s.rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    s.pivot = {pivotX, pivotY};
    s.pixelsPerUnit = ppu;
    source.Add(s);
}
