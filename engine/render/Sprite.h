#pragma once
// A picture cut from a texture: its rectangle in pixels, its pivot and its pixels per world unit.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;                   // pixels in the texture; x, y is the top-left corner (rows top down)
    Vector2 pivot;               // pixels from the sprite's lower-left corner
    float pixelsPerUnit = 100;   // 100: a 100-pixel sprite is one world unit

    Vector2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }  // world units
};

}  // namespace engine
