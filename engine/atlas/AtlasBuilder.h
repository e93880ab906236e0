#pragma once
// Collects named sprites with a painter each, then paints and packs them into atlas pages.
// Every sprite is surrounded by a one-pixel copy of its own edge (so filtering at the border
// samples the sprite, not a neighbour) and a transparent gap.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/atlas/Atlas.h"
#include "engine/atlas/Canvas.h"

namespace engine {

class AtlasBuilder {
public:
    using Painter = std::function<void(Canvas&)>;

    static constexpr int kMaxPageSize = 2048;  // pixels, both sides
    static constexpr int kExtrude = 1;         // pixels of copied edge around each sprite
    static constexpr int kGap = 2;             // transparent pixels between neighbours

    // Adds a sprite of w x h pixels; pivot as in SpriteRegion. A duplicate name, a size that
    // cannot fit a page or a pixels-per-unit that is not positive throws std::invalid_argument.
    void Add(std::string name, int w, int h, float pivotX, float pivotY, float pixelsPerUnit, Painter paint);

    // Puts an added sprite on the pages of `sheet` (all start on sheet ""). Sprites of two sheets
    // never share a page, so a scene that draws from few sheets makes few pages into textures.
    // An unknown name throws std::invalid_argument.
    void SetSheet(std::string_view name, std::string sheet);

    size_t Count() const { return sprites_.size(); }
    std::vector<std::string> Names() const;  // in the order added; nothing is painted

    // Paints every sprite and packs each sheet (tallest first, by maximal rectangles) into as few
    // pages as it needs; a sheet that fits one page gets the page of least area, and every page is
    // trimmed to the area it uses. The result is the same on every run. Pages are
    // painted one after another (the sprites of a page on a few threads at once, so painters must
    // not share mutable state), and `painted` (if given) sees each as soon as it is done: it may
    // pack its pixels and let them go, so that only one page is ever whole in memory.
    Atlas Build(const std::function<void(AtlasPage&)>& painted = {}) const;

private:
    struct Entry {
        std::string name;
        int w, h;
        float pivotX, pivotY, pixelsPerUnit;
        Painter paint;
        std::string sheet;
    };
    std::vector<Entry> sprites_;
};

}  // namespace engine
