#pragma once
// A designer-made level description; the level generator turns it into scene objects.
// Sprites are referenced by their name in the level atlas and obstacle templates (in `cells`) by their
// name in the template registry, so a description is plain data that survives atlas rebuilds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/level/ObstacleParams.h"

struct LevelData {
    // One backdrop layer tiled along the level. A new one is all zero, false or empty.
    struct ParalaxObject {
        std::string sprite;         // picture repeated along the layer
        bool adjustHeight = false;  // scale the picture so that its height fits the camera view
        bool autoDepth = false;     // sorting order and parallax depth from the layer's index
        float depth = 0;            // parallax depth when !autoDepth; 0: fixed to the world
        std::int32_t sortingOrder = 0;  // used when !autoDepth, minus 5
        float height = 0;           // world units up from the view's bottom (down from its top if upToDown)
        bool upToDown = false;      // hang the picture from the top of the view
        float minGap = 0;           // smallest random gap between copies, in picture widths
        float maxGap = 0;           // largest gap, in picture widths; <= 0: copies touch, nothing drawn

        bool operator==(const ParalaxObject&) const = default;
    };

    engine::Vector2 fieldSize;  // x: level length in world units; y unused by building
    std::vector<ObstacleParams> cells;  // in placement order
    std::int32_t seed = 1;      // seeds VexoRandom before building
    std::string background;     // sky sprite
    bool clouds = false;        // show the camera's cloud layers
    std::string ground;         // sprite of every ground tile
    std::vector<std::string> grass;  // one drawn per column; at least one
    std::vector<std::string> trash;  // litter laid by chance; may be empty
    std::int32_t starTime = 0;  // seconds; finishing within it earns the star
    std::int32_t reward = 0;    // coins for a star with a new best time
    std::int32_t zone = 0;      // music track index
    std::vector<ParalaxObject> parallaxObjects;  // backdrop layers, first to last

    // New empty layer at `ind` (a negative one counts as 0), or appended when `ind` is past the end.
    void InsertParalaxObject(int ind);
    // Removes the layer at `ind`; an index outside the list changes nothing.
    void RemoveParalaxObject(int ind);

    bool operator==(const LevelData&) const = default;
};
