#pragma once
// The device's clock for the few rules that run on wall-clock time (lives, the prize jar).
// Tests and scripts set it; otherwise it reads the system clock.
#include <chrono>
#include <optional>

namespace engine {

class WallClock {
public:
    using time_point = std::chrono::system_clock::time_point;

    static time_point Now();
    static void Set(time_point t);       // freeze the clock at t (it then moves only by Advance)
    static void Advance(double seconds); // move a set clock forward (or the system clock's offset)
    static void UseSystem();             // back to the system clock

private:
    struct State {
        std::optional<time_point> fixed;
        std::chrono::system_clock::duration offset{};
    };
    static State& S();
};

}  // namespace engine
