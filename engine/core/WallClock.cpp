/*
 * Gives the wall-clock time: a pinned moment if one is set, otherwise the system clock plus an
 * offset. Advance shifts whichever is in force, and UseSystem resets both.
 */
#include "engine/core/WallClock.h"

namespace engine {

WallClock::State& WallClock::S() {
    static State s;
    return s;
}

WallClock::time_point WallClock::Now() {
    auto& s = S();
    return s.fixed ? *s.fixed : std::chrono::system_clock::now() + s.offset;
}

void WallClock::Set(time_point t) { S().fixed = t; }

void WallClock::Advance(double seconds) {
    auto d = std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    auto& s = S();
    if (s.fixed) *s.fixed += d;
    else s.offset += d;
}

void WallClock::UseSystem() { S() = State{}; }

}  // namespace engine
