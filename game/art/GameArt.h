#pragma once
// Every sprite of the game, painted in code into one atlas. Assets name sprites by these stable
// names; world sprites use 100 pixels per unit (backdrop layers 50), UI sprites are sized for the
// 1920 x 1080 reference canvas.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/atlas/AtlasBuilder.h"
#include "engine/atlas/AtlasCache.h"

namespace game::art {

class GameArt {
public:
    // Changes whenever any painter changes, so that cached atlases are repainted.
    static constexpr std::string_view kVersion = "art-8";
    static constexpr int kZones = 3;

    static void Paint(engine::AtlasBuilder& builder);
    static std::vector<std::string> SpriteNames();  // in painting order
    // The game atlas from the cache folder <dataDir>/atlas, painting and storing it on a miss.
    static engine::AtlasCache::Result Load(const std::filesystem::path& dataDir,
                                           engine::AtlasCache::Pixels pixels = engine::AtlasCache::Pixels::Read);
};

}  // namespace game::art
