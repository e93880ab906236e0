#pragma once
// Plays a story level with its own worm steered by a WormBot at full skill, as the level checker
// does: the bot is configured before it starts, the finish is the flag once the level is built,
// play starts as the start menu would let a player start it, and the bot acts once the worm gets
// control. Attach it after the level scene is built; the scene's start order puts this component
// after the level controller (which builds the level) and before the bot (which gathers it).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class GameController;
class WormBot;

class LevelBot : public engine::Component {
public:
    engine::Ref<WormBot> bot;
    bool playRequested = false;

    // A WormBot with `stupidity` (0: full skill) and `speed` 1 on the level's worm, and this driver
    // beside the controller. Null when the level has no worm.
    static LevelBot* Attach(GameController& level, float stupidity = 0);

    void Start() override;
    void Update() override;
};
