#pragma once
// The store kill soak's player (test-only, `--soak SEED`): plays the game's own scenes in a loop
// through their buttons and the bot, so that every kind of store change happens again and again
// while a supervisor kills the process at random moments (tests/soak/). Each step is a short
// script run by ScriptRunner, chosen by a seeded generator from what the screen shows: levels
// played by a bot that sometimes errs (finishes and deaths), boosters bought and refunded, skins
// bought, prize jars opened, races, renames. The wall clock runs kClockSpeed times faster than
// the game, so lives come back and the free jar refills within seconds; the clock reached is kept
// in a side file of the data folder, so a restarted run never sees it go back far.
//
// Every step that ends prints "soak: step N KIND" (or "soak: missed KIND: why"), and every save
// "soak: saved", on standard output, flushed, for the supervisor. Main thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "app/script/ScriptRunner.h"
#include "engine/core/Engine.h"

namespace inchworm {

class SoakPlayer {
public:
    static constexpr double kClockSpeed = 300;     // wall-clock seconds per unscaled game second
    static constexpr int kClockSaveFrames = 30;    // the side file is rewritten this often
    static constexpr int kStuckAfterMisses = 8;    // missed steps in a row before the map is loaded
    static constexpr const char* kClockFile = "soak-clock";
    // After every save of the game's values: says so ("soak: saved") and waits a moment, so the
    // supervisor can kill the run between two saves of one step, where a step that is not one
    // transaction would be caught half done. A random moment would seldom fall there: a headless
    // frame takes a fraction of a millisecond.
    static constexpr std::chrono::microseconds kPauseAfterSave{3000};
    static void AfterSave();
    // Unscaled seconds a shown ad is watched before its close button: past the countdowns the
    // supervisor sets (ads.countdown.* = 1).
    static constexpr double kAdWait = 1.3;

    SoakPlayer(engine::Engine& engine, uint32_t seed, std::filesystem::path dataFolder);
    ~SoakPlayer();
    SoakPlayer(const SoakPlayer&) = delete;
    SoakPlayer& operator=(const SoakPlayer&) = delete;

    // Before every frame: moves the clock, goes on with the current step or starts the next.
    void BeforeFrame(engine::Engine& engine);

    long steps() const { return steps_; }
    long misses() const { return misses_; }

private:
    struct Step {
        std::string kind;
        std::string script;                // ScriptRunner steps, one per line
        std::function<void()> atStart;     // before the script's first frame (a bot put on)
    };

    Step Choose(engine::Engine& engine);
    Step OnMap(engine::Engine& engine);
    Step InLevel(engine::Engine& engine);
    Step InLobby();
    Step InRace(engine::Engine& engine);
    void End(bool ok, const std::string& why);
    void MoveClock();

    int Pick(int n);  // 0..n-1
    bool Chance(double p);

    engine::Engine& engine_;
    std::mt19937 random_;
    std::filesystem::path clockFile_;
    std::unique_ptr<ScriptRunner> runner_;
    std::string kind_;
    long steps_ = 0, misses_ = 0;
    int missesInARow_ = 0;
    int framesSeen_ = -1;
    int elsewhere_ = 0;  // steps waited in a scene the player does not play
    bool raceLoaded_ = false;  // a race scene has just loaded: its bot goes on before it starts
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace inchworm
