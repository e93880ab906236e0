#pragma once
// Steers the player's worm of a race with a WormBot at full skill, for checks: the bot is put on
// the worm and told the finish before anything starts, acts from the start signal, and lets go
// at the flag, where the race level straightens the worm. Attach it while the race scene is
// loading (before its components start).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class MultiplayerLevel;
class WormBot;

class RaceBot : public engine::Component {
public:
    engine::Ref<MultiplayerLevel> level;
    engine::Ref<WormBot> bot;

    // Null when the scene has no race level or the race has no player's worm. `stupidity` 0 is full skill.
    static RaceBot* Attach(float stupidity = 0);

    void Update() override;
};
