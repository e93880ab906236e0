#include "game/scenes/StartOrder.h"

#include "engine/core/Engine.h"
#include "game/play/GameController.h"
#include "game/race/LevelBot.h"
#include "game/race/WormBot.h"

void ApplyStartOrder(const std::string& scene) {
    engine::Engine& e = engine::Engine::Current();
    if (scene == "Game") {
        // The controller builds the level in its Start; the checker's driver then finds the flag,
        // and the bot it configured gathers the level's hazards last.
        e.SetStartOrder<GameController>(0);
        e.SetStartOrder<LevelBot>(1);
        e.SetStartOrder<WormBot>(2);
    }
}
