#pragma once
// A test script: steps of scripted input and checks, one per line, parsed whole before any runs.
//
//   wait S | frames N                          pass unscaled time or frames
//   click NAME | tap | key NAME | type TEXT    input (tap: Space, as the worm takes it)
//   drag NAME DX DY                            press at NAME's centre, move by (DX, DY) pixels, release
//   until-scene NAME [S] | until-active NAME [S] | until-inactive NAME [S] | until-text NAME TEXT [S]
//                                              wait, S = 30 by default (inactive: also when it is gone)
//   expect-text NAME TEXT | expect-active NAME yes|no | expect-pref KEY VALUE
//   expect-sprite NAME SPRITE                  the sprite NAME shows (its renderer's, else its image's)
//   set-pref KEY VALUE | clock +S | clock ISO-8601 | clock run | clock stop | seed N | screenshot FILE
//   race-bot                                   a bot steers the player's worm of the race on screen
//
// The wall clock stands still once a script sets it; "clock run" lets it advance with the game's
// unscaled time (from the present moment when it was never set), "clock stop" holds it again.
// Words are separated by blanks; "double quotes" keep blanks and '#' in one word (\" and \\ inside).
// '#' outside quotes starts a comment. A preference KEY is a game key name (the variable's name and
// its sub-name, "IsLevelOpened3") or "plain:KEY" for an entry of the engine's store itself.
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/MyPlayerPrefs.h"

namespace inchworm {

// A line that is not a step, or a script file that cannot be read (line 0).
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, std::string step, std::string reason);
    int line;
    std::string step;
    std::string reason;
};

class Script {
public:
    enum class Op {
        Wait, Frames, Click, Tap, Key, Type, Drag,
        UntilScene, UntilActive, UntilInactive, UntilText,
        ExpectText, ExpectActive, ExpectSprite, ExpectPref, SetPref,
        ClockAdvance, ClockSet, ClockRun, ClockStop, Seed, Screenshot, RaceBot,
    };

    // A preference entry named by a script.
    struct PrefKey {
        bool plain = false;               // an entry of the engine's store, not a game key
        std::string name;                 // plain: the entry's key
        MyPlayerPrefs::Variables variable{};
        std::string subName;
    };

    struct Step {
        Op op{};
        int line = 0;                     // 1-based line in the file
        std::string text;                 // the step as written, without comment and outer blanks
        std::string name;                 // object, scene, key or file name
        std::string value;                // text to type or compare, preference value
        double seconds = 0;               // wait, timeout, clock advance
        long frames = 0;
        float dx = 0, dy = 0;             // drag, screen pixels
        bool active = false;              // expect-active
        int seed = 0;
        std::chrono::system_clock::time_point when;  // clock ISO-8601
        PrefKey pref;
    };

    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr double kDefaultTimeout = 30;  // seconds

    // Throws ScriptError naming the first bad line.
    static Script Parse(std::string_view text);
    static Script Load(const std::filesystem::path& file);

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

}  // namespace inchworm
