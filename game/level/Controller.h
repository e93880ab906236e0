#pragma once
// Base of the level builders: holds the level description they build from.
#include <memory>

#include "engine/core/Component.h"
#include "game/level/LevelData.h"

class Controller : public engine::Component {
public:
    // The level to build; may be empty. Shared with whoever chose it (the level list, an editor),
    // since the designer tools write into it.
    std::shared_ptr<LevelData> levelData;
};
