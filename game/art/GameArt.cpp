#include "game/art/GameArt.h"

#include "game/art/HazardArt.h"
#include "game/art/MapArt.h"
#include "game/art/StoryArt.h"
#include "game/art/UiArt.h"
#include "game/art/WorldArt.h"
#include "game/art/WormArt.h"

namespace game::art {

void GameArt::Paint(engine::AtlasBuilder& builder) {
    WormArt::Paint(builder);
    WorldArt::Paint(builder);
    HazardArt::Paint(builder);
    UiArt::Paint(builder);
    MapArt::Paint(builder);
    StoryArt::Paint(builder);
}

std::vector<std::string> GameArt::SpriteNames() {
    engine::AtlasBuilder builder;
    Paint(builder);
    return builder.Names();
}

engine::AtlasCache::Result GameArt::Load(const std::filesystem::path& dataDir, engine::AtlasCache::Pixels pixels) {
    return engine::AtlasCache(dataDir / "atlas").LoadOrPaint(kVersion, &GameArt::Paint, pixels);
}

}  // namespace game::art
