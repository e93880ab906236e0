#pragma once
// Depth-first search over the waits between taps. Start by tapping at the fastest steady rhythm;
// when the worm dies, go back a few taps before the place of death and try waiting longer there
// (0.05 s steps up to a limit). A wait is kept only from a stretch of neighbouring waits that all
// get further, and its middle is taken, so the found run has room on both sides of each timing
// and a player can repeat it.
#include <functional>
#include <optional>
#include <vector>

#include "tools/replay-search/LevelRun.h"

namespace replaysearch {

struct SearchLimits {
    int gapFrames = 7;       // fastest rhythm: a tap every 7 frames (the cool-down is 6)
    int stepFrames = 3;      // one wait step, 0.05 s
    int maxWaitFrames = 240; // longest wait tried before one tap, 4 s
    int backTaps = 6;        // how far before the place of death waits are tried
    int stretch = 3;         // neighbouring waits that must all get further
    int maxDepth = 60;       // deaths overcome along one path
    int maxPlays = 4000;
};

struct SearchResult {
    std::vector<int> tapFrames;
    RunResult result;
};

class TapSearch {
public:
    using PlayFn = std::function<RunResult(const std::vector<int>& tapFrames)>;

    // `taps`: how many taps a schedule holds (enough to reach the flag with some to spare).
    TapSearch(PlayFn play, int taps, float startX, SearchLimits limits = {});

    std::optional<SearchResult> Run();
    // The shortest prefix of a winning schedule that still wins.
    SearchResult Trim(SearchResult won);

    int plays() const { return plays_; }
    std::vector<int> Frames(const std::vector<int>& waits) const;

private:
    bool Solve(std::vector<int>& waits, const RunResult& died, int depth);
    std::vector<int> Candidates(const RunResult& died) const;
    RunResult Play(const std::vector<int>& waits);

    PlayFn play_;
    int taps_;
    float startX_;
    SearchLimits limits_;
    int plays_ = 0;
    std::optional<SearchResult> won_;
};

}  // namespace replaysearch
