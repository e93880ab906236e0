#pragma once
// A texture atlas: RGBA8 pages and the named regions of the sprites packed into them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteRegion {
    int page = 0;               // index into Atlas::Pages()
    int x = 0, y = 0;           // top-left pixel of the sprite in its page (y down)
    int w = 0, h = 0;           // sprite size in pixels
    float pivotX = 0.5f;        // 0..1 from the sprite's left edge
    float pivotY = 0.5f;        // 0..1 from the sprite's bottom edge
    float pixelsPerUnit = 100;  // pixels per world unit (100: a 100 px sprite is one unit)
    bool operator==(const SpriteRegion&) const = default;
};

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight alpha, rows top to bottom
    bool operator==(const AtlasPage&) const = default;
};

class Atlas {
public:
    using RegionMap = std::map<std::string, SpriteRegion, std::less<>>;

    Atlas() = default;
    Atlas(std::vector<AtlasPage> pages, RegionMap regions);

    const SpriteRegion* Find(std::string_view name) const;  // nullptr when absent
    const std::vector<AtlasPage>& Pages() const { return pages_; }
    std::vector<AtlasPage> TakePages() && { return std::move(pages_); }  // the regions stay
    const RegionMap& Regions() const { return regions_; }  // sorted by name

private:
    std::vector<AtlasPage> pages_;
    RegionMap regions_;
};

}  // namespace engine
