#include "game/scenes/StartOrder.h"

#include "engine/core/Engine.h"
#include "game/level/ObstacleSpawner.h"
#include "game/play/GameController.h"
#include "game/leaderboard/NickInputField.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/PseudoMultiPlayer.h"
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
    } else if (scene == "MultiplayerLevel") {
        // The spawner builds the track, the race level gathers its obstacles and configures the
        // bots, and the bots gather the obstacles last.
        e.SetStartOrder<ObstacleSpawner>(0);
        e.SetStartOrder<MultiplayerLevel>(1);
        e.SetStartOrder<WormBot>(2);
    } else if (scene == "MultiplayerMenu") {
        // The nickname field sets up its caution line first; the service then restates its wait.
        e.SetStartOrder<leaderboard::NickInputField>(0);
        e.SetStartOrder<PseudoMultiPlayer>(1);
    }
}
