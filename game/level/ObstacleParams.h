#pragma once
// One obstacle cell of a level description, copied by value.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "game/level/TileType.h"

struct ObstacleParams {
    TileEditor::TileType type = TileEditor::TileType::RegularMole;
    // Grid coordinates; the column's centre is at world x = coord.x + 0.5. coord.y is editor-side.
    engine::Vector2 coord;
    // Name of the obstacle template in the template registry; empty for StopTank and Finish, which
    // move scene markers instead of copying a template. By name, so files stay valid as code changes.
    std::string prefab;
    // Editor-side picture of the cell: sprite name in the level atlas and its index (-1: none),
    // and the tile-map layer. Not read when the level is built.
    std::string sprite;
    std::int32_t spriteIndex = -1;
    std::int32_t layer = 0;

    bool operator==(const ObstacleParams&) const = default;
};
