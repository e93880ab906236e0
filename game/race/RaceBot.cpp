/*
 * Puts a WormBot on the player's worm and a driver on the race level's object. Attach connects
 * both to the level and the spawner; Update then passes the start signal on to the bot and
 * disables it at the finish.
 */
#include "game/race/RaceBot.h"

#include "engine/core/Engine.h"
#include "game/level/ObstacleSpawner.h"
#include "game/play/Worm.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/WormBot.h"

RaceBot* RaceBot::Attach(float stupidity) {
    MultiplayerLevel* race = engine::FindObjectOfType<MultiplayerLevel>();
    if (!race || !race->player) return nullptr;
    Worm* worm = race->player.get();
    auto* bot = worm->gameObject()->AddComponent<WormBot>();
    bot->worm = worm;
    // Needed before the bot's Start, which takes this value as its initial error level.
    bot->stupidity = stupidity;
    bot->speed = 1;
    // The spawner tells its bots where the finish is; once it has built, the finish is known.
    if (ObstacleSpawner* spawner = engine::FindObjectOfType<ObstacleSpawner>()) {
        spawner->bots.emplace_back(bot);
        if (spawner->finish() > 0) bot->targetDist = spawner->finish();
    }
    auto* driver = race->gameObject()->AddComponent<RaceBot>();
    driver->level = race;
    driver->bot = bot;
    return driver;
}

void RaceBot::Update() {
    if (!level || !bot) return;
    if (level->isFinished()) {
        bot->active = false;
        bot->SetEnabled(false);
        return;
    }
    // The bot's routine makes no decision until this turns true.
    bot->active = level->started();
}
