#pragma once
// One headless play of a level with a schedule of Space taps, through the game's own entry point:
// every play builds a fresh engine (in a child process), so a schedule that wins here wins as a replay file too.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Replay.h"

namespace replaysearch {
using inchworm::Replay;
using inchworm::ReplayEvent;

struct RunResult {
    enum class Outcome { Finished, Died, Timeout, Error };
    Outcome outcome = Outcome::Error;
    float x = 0;   // where the worm died
    int time = 0;  // whole seconds of level time
    std::string line;
};

class LevelRun {
public:
    static constexpr float kFrameTime = 1.0f / 60;
    static constexpr int kStartClickFrame = 15;  // the start menu ignores the first 0.2 s
    static constexpr int kTailFrames = 120;      // played after the last tap

    // `workDir` is created and holds the per-play data folders (sharing one painted atlas).
    LevelRun(std::filesystem::path assetsDir, std::filesystem::path workDir, int level, int seed);

    // The recording of a play: the start click, then a press and a release for each tap frame.
    Replay MakeReplay(const std::vector<int>& tapFrames) const;
    RunResult Play(const std::vector<int>& tapFrames);
    int plays() const { return plays_; }

    static RunResult ParseResult(const std::string& output);

private:
    std::filesystem::path assetsDir_, workDir_;
    int level_, seed_;
    int plays_ = 0;
};

}  // namespace replaysearch
