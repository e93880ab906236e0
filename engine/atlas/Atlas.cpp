#include "engine/atlas/Atlas.h"

namespace engine {

Atlas::Atlas(std::vector<AtlasPage> pages, RegionMap regions) : pages_(std::move(pages)), regions_(std::move(regions)) {}

const SpriteRegion* Atlas::Find(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace engine
