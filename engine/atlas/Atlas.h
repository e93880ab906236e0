#pragma once
// A texture atlas: RGBA8 pages and the named regions of the sprites packed into them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight alpha, rows top to bottom; or empty
    // The same pixels as the cache keeps them (one checksummed zstd frame), held instead of `rgba`
    // by a run that only hands them to the drawing device: a few hundred KB, not up to 16 MB.
    std::shared_ptr<const std::vector<char>> packed;
    bool operator==(const AtlasPage&) const = default;

    bool HasPixels() const { return !rgba.empty() || packed; }
    // Gives the pixels to `band` top to bottom, in bands of whole rows (`rows` * width * 4 bytes),
    // unpacking as it goes so that a packed page is never whole in memory. False when the page has
    // no pixels, they do not unpack, or `band` returned false.
    using Band = std::function<bool(int firstRow, int rows, const uint8_t* rgba)>;
    bool ReadRows(const Band& band) const;
    // The pixels in one block, unpacked if need be; empty when there are none or they do not unpack.
    std::vector<uint8_t> Unpacked() const;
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
