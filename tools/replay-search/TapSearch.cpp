#include "tools/replay-search/TapSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace replaysearch {
namespace {

constexpr int kFirstTapFrame = LevelRun::kStartClickFrame + 10;  // play begins 0.01 s after the click
constexpr float kStep = 0.25f;                                    // one move of the worm

bool Further(const RunResult& r, const RunResult& than) {
    if (r.outcome == RunResult::Outcome::Finished) return true;
    return r.outcome == RunResult::Outcome::Died && r.x > than.x + 0.1f;
}

}  // namespace

TapSearch::TapSearch(PlayFn play, int taps, float startX, SearchLimits limits)
    : play_(std::move(play)), taps_(taps), startX_(startX), limits_(limits) {}

std::vector<int> TapSearch::Frames(const std::vector<int>& waits) const {
    std::vector<int> frames;
    int f = kFirstTapFrame;
    for (size_t i = 0; i < waits.size(); ++i) {
        f += (i == 0 ? 0 : limits_.gapFrames) + waits[i];
        frames.push_back(f);
    }
    return frames;
}

RunResult TapSearch::Play(const std::vector<int>& waits) {
    ++plays_;
    RunResult r = play_(Frames(waits));
    if (r.outcome == RunResult::Outcome::Finished && !won_) won_ = SearchResult{Frames(waits), r};
    return r;
}

std::vector<int> TapSearch::Candidates(const RunResult& died) const {
    // Taps made before the death: each moves the worm one step on (conveyors carry it back, so the
    // count may be higher; the taps just after it are tried too).
    // A worm that dies standing was moved into the danger by the last tap it made, so holding
    // that tap back comes first; the taps around it follow.
    const int made = std::clamp(static_cast<int>(std::lround((died.x - startX_) / kStep)), 0, taps_ - 1);
    std::vector<int> order;
    auto add = [&](int tap) {
        if (tap >= 0 && tap < taps_) order.push_back(tap);
    };
    add(made - 1);
    add(made - 2);
    add(made);
    add(made + 1);
    for (int back = 3; back <= limits_.backTaps; ++back) add(made - back);
    add(made + 2);
    return order;
}

bool TapSearch::Solve(std::vector<int>& waits, const RunResult& died, int depth) {
    if (depth > limits_.maxDepth) return false;
    for (int tap : Candidates(died)) {
        const int base = waits[static_cast<size_t>(tap)];
        int runStart = -1, runLength = 0;
        for (int extra = limits_.stepFrames; extra <= limits_.maxWaitFrames; extra += limits_.stepFrames) {
            if (plays_ >= limits_.maxPlays) return false;
            waits[static_cast<size_t>(tap)] = base + extra;
            const RunResult r = Play(waits);
            if (!Further(r, died)) {
                runStart = -1;
                runLength = 0;
                continue;
            }
            if (runStart < 0) runStart = extra;
            if (++runLength < limits_.stretch) continue;
            // A stretch of waits that all get further: keep its middle one.
            waits[static_cast<size_t>(tap)] = base + runStart + (runLength / 2) * limits_.stepFrames;
            const RunResult kept = Play(waits);
            std::printf("  tap %d waits +%d frames: %s\n", tap, waits[static_cast<size_t>(tap)], kept.line.c_str());
            std::fflush(stdout);
            if (kept.outcome == RunResult::Outcome::Finished) {
                won_ = SearchResult{Frames(waits), kept};
                return true;
            }
            if (Further(kept, died) && Solve(waits, kept, depth + 1)) return true;
            break;  // try the next tap rather than longer waits here
        }
        waits[static_cast<size_t>(tap)] = base;
    }
    return false;
}

std::optional<SearchResult> TapSearch::Run() {
    std::vector<int> waits(static_cast<size_t>(taps_), 0);
    const RunResult first = Play(waits);
    std::printf("fastest rhythm: %s\n", first.line.c_str());
    std::fflush(stdout);
    if (first.outcome == RunResult::Outcome::Finished) return SearchResult{Frames(waits), first};
    if (first.outcome != RunResult::Outcome::Died) return std::nullopt;
    if (Solve(waits, first, 0)) return won_;
    return std::nullopt;
}

SearchResult TapSearch::Trim(SearchResult won) {
    // Taps after the flag change nothing; find the fewest that still win.
    size_t lo = 1, hi = won.tapFrames.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        std::vector<int> prefix(won.tapFrames.begin(), won.tapFrames.begin() + static_cast<long>(mid));
        ++plays_;
        const RunResult r = play_(prefix);
        if (r.outcome == RunResult::Outcome::Finished) hi = mid;
        else lo = mid + 1;
    }
    won.tapFrames.resize(hi);
    won.result = play_(won.tapFrames);
    return won;
}

}  // namespace replaysearch
