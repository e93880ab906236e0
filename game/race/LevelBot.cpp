/*
 * Puts a WormBot on a level's worm and takes the level from its start screen into play. Attach
 * configures the bot, Start gives it the flag's x as its target, and Update asks for play once,
 * then activates the bot when the level is playing.
 */
#include "game/race/LevelBot.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/play/Flag.h"
#include "game/play/GameController.h"
#include "game/play/InGameMenu.h"
#include "game/play/Worm.h"
#include "game/race/WormBot.h"

LevelBot* LevelBot::Attach(GameController& level, float stupidity) {
    if (!level.worm) return nullptr;
    auto* bot = level.worm->gameObject()->AddComponent<WormBot>();
    bot->worm = level.worm;
    bot->stupidity = stupidity;
    bot->speed = 1;
    auto* driver = level.gameObject()->AddComponent<LevelBot>();
    driver->bot = bot;
    return driver;
}

void LevelBot::Start() {
    // The controller has built the level by now, so the flag stands where the level ends.
    if (const Flag* flag = engine::FindObjectOfType<Flag>(); flag && bot) bot->targetDist = flag->transform().position().x;
}

void LevelBot::Update() {
    GameController* level = GameController::instance;
    if (!level) return;
    if (!playRequested) {
        // Without a start menu the controller is asked directly; with one, the request waits until
        // kIgnoreTapsFor has passed since the menu's startTime.
        InGameMenu* menu = level->startMenu.get();
        if (!menu) {
            playRequested = true;
            level->StartPlaying();
        } else if (engine::Time::time() - menu->startTime >= InGameMenu::kIgnoreTapsFor) {
            playRequested = true;
            menu->StartPlaying();
        }
    }
    // Checked each frame, since playing may turn true some time after the request.
    if (bot && level->playing) bot->active = true;
}
