#pragma once
// What the editor can place: for every TileType, every registered obstacle template (variants
// included) of that kind, by its name in the template registry, plus the two markers.
#include <string>
#include <vector>

#include "game/level/TileType.h"

namespace engine {
class GameObject;
}

struct PaletteEntry {
    TileEditor::TileType type = TileEditor::TileType::RegularMole;
    std::string prefab;   // template name; empty for the markers
    std::string sprite;   // the picture a cell of it shows
    int spriteIndex = 0;  // position among the entries of its kind
    std::string label;    // what the palette shows
};

class Palette {
public:
    static constexpr const char* kFolder = "Obstacles";

    // From the templates registered now, in TileType order, each kind in registration order.
    static std::vector<PaletteEntry> FromRegistry();
    // The kind of hazard a template copies, judged by its components; false for none (a template
    // that is no obstacle).
    static bool KindOf(const engine::GameObject& tpl, TileEditor::TileType& kind);
    // The template's largest picture that is not a thin strip: what a cell shows.
    static std::string PictureOf(const engine::GameObject& tpl);

    Palette() = delete;
};
