#include "engine/atlas/Atlas.h"

#include <cstring>

#include "engine/atlas/ZstdFile.h"

namespace engine {

bool AtlasPage::ReadRows(const Band& band) const {
    if (!rgba.empty()) {
        if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
        return band(0, height, rgba.data());
    }
    return packed && zstd::UnpackRows(*packed, width, height, band);
}

std::vector<uint8_t> AtlasPage::Unpacked() const {
    if (!rgba.empty()) return rgba;
    std::vector<uint8_t> out;
    if (!packed || width <= 0 || height <= 0) return out;
    const size_t stride = static_cast<size_t>(width) * 4;
    out.resize(stride * static_cast<size_t>(height));
    if (!ReadRows([&](int y, int rows, const uint8_t* px) {
            std::memcpy(out.data() + stride * static_cast<size_t>(y), px, stride * static_cast<size_t>(rows));
            return true;
        }))
        out.clear();
    return out;
}

Atlas::Atlas(std::vector<AtlasPage> pages, RegionMap regions) : pages_(std::move(pages)), regions_(std::move(regions)) {}

const SpriteRegion* Atlas::Find(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace engine
