#include "game/art/GameArt.h"

#include "game/art/HazardArt.h"
#include "game/art/MapArt.h"
#include "game/art/StoryArt.h"
#include "game/art/UiArt.h"
#include "game/art/WorldArt.h"
#include "game/art/WormArt.h"

namespace game::art {

namespace {

// The sheet a sprite goes on, by the scenes that draw it: a level draws the shared sheet and its
// zone's, the map adds its own; so no scene makes every page into a texture.
std::string SheetOf(std::string_view name) {
    for (std::string_view prefix : {"map_", "level_icon_", "ui_jar"})
        if (name.starts_with(prefix)) return "map";
    for (int z = 0; z < GameArt::kZones; ++z) {
        const std::string key = std::string("_") + WorldArt::ZoneKey(z);
        if (name.ends_with(key) || name.find(key + "_") != std::string_view::npos) return "zone-" + key.substr(1);
    }
    return "";
}

}  // namespace

void GameArt::Paint(engine::AtlasBuilder& builder) {
    WormArt::Paint(builder);
    WorldArt::Paint(builder);
    HazardArt::Paint(builder);
    UiArt::Paint(builder);
    MapArt::Paint(builder);
    StoryArt::Paint(builder);
    for (const std::string& name : builder.Names()) builder.SetSheet(name, SheetOf(name));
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
