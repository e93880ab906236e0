#pragma once
// The inchworm program without its command line: what to run and how, then the run itself.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace inchworm {

struct AppOptions {
    bool headless = false;
    std::string dataDir;          // empty: the platform's data folder
    std::string assetsDir = "assets";
    std::optional<int> frames;    // stop after this many frames
    float frameTime = 1.0f / 60;  // headless frame length, seconds
    bool frameStats = false;      // print how long the frames' work took (update, draw, present)
    std::string scene;            // first scene instead of the boot scene
    std::vector<std::pair<std::string, std::string>> settings;  // --setting KEY=VALUE overrides
    std::string screenshot;       // save the frame after the last one as this PNG
    std::string dumpLevel;        // build this level file headless, print its objects, exit
    std::optional<int> level;     // play this level index (with a replay or the bot)
    bool bot = false;             // the level checker: a bot plays the level headless, prints its result
    bool race = false;            // play a race; with `bot` a bot steers the player's worm and the result is printed
    int32_t seed = 1;             // the bot run's seed of the shared random generator (the race's track too)
    float botStupidity = 0;       // the bot's error level at the start (0: full skill), fading to 0 at the finish
    std::string levelFile;        // play this level file instead of one of the list (with a replay or the bot)
    std::string editFile;         // the level editor opens and saves this file
    std::string checker;          // the program the editor's "Check" runs; empty: this one
    std::string replay;           // play this recording of an attempt headless and print its result
    std::string record;           // save the player's first attempt at a level to this file
    bool ghost = false;           // show the best run's ghost even in a headless run
    std::string script;           // steps to run (ScriptRunner); the exit code is the script's
    // Test-only: play the scenes in a loop with this seed, for the store kill soak (SoakPlayer),
    // with the coin ledger on.
    std::optional<uint32_t> soak;
    std::optional<std::chrono::system_clock::time_point> clock;  // the wall clock at start
    std::optional<uint64_t> adsSeed;  // the simulated ad network's generator; none: from the clock
    // Write sound to audioOut (16-bit WAV) and exit: a clip by name, or "mix:SCENE", what a
    // headless run of that scene plays over `seconds`.
    std::string renderAudio;
    std::string audioOut;
    float seconds = 10;
    // The process ends as soon as the run returns: the window, its graphics context and the
    // driver's copies of the pictures are left to the process's end instead of being taken apart.
    bool processEndsAfterRun = false;
};

// Runs the game until it quits or the frame count is reached; returns the process exit code: 2 for
// arguments that cannot run, for a bot run 0 only when the bot reached the flag, and for a race
// bot run 0 when the race ended (won or lost), 1 on a timeout.
int RunApp(const AppOptions& options);

}  // namespace inchworm
