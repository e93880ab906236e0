#pragma once
// The level map's template: "Map/LevelIcon", one level's icon (state picture, number, best-time
// badge with its text) whose button plays the level. The map's PlaceIcons copies it onto the
// anchor points and numbers the copies.
class MapTemplates {
public:
    static constexpr const char* kLevelIcon = "Map/LevelIcon";

    // Registers the template with the current engine.
    static void Register();

    MapTemplates() = delete;
};
