#pragma once
// The peer scene's numbers, shared by our engine's run and the raw Box2D run.
#include <cmath>

namespace peer {

constexpr int kFrames = 10000;
constexpr float kDt = 1.0f / 50.0f;
constexpr int kColumns = 1010;
constexpr int kHazards = 50;
constexpr double kPi = 3.14159265358979323846;

inline float PivotX(int i) { return 20.0f + static_cast<float>(i) * 960.0f / 49.0f; }
constexpr float kPivotY = 1.5f;
// Blade swing at physics time t = f dt: degrees, counter-clockwise.
inline double Theta(int frame) { return 60.0 * std::sin(2.0 * kPi * (frame * static_cast<double>(kDt)) / 4.0); }
inline float WormX(int frame) { return 10.1f + 0.25f * static_cast<float>(frame / 6); }
inline int WormPose(int frame) { return (frame / 6) % 2; }
constexpr float kWormY = -0.05f;

// Object rule: an enter when the set of the worm's overlapping shapes with an object goes from
// empty to non-empty, judged once per physics step.
struct ObjectRule {
    int enters = 0, exits = 0;
    template <class Counts, class Touched>
    void Judge(Counts& now, Counts& before, Touched& touched) {
        for (auto key : touched) {
            const bool was = before[key] > 0, is = now[key] > 0;
            enters += !was && is;
            exits += was && !is;
            before[key] = now[key];
        }
        touched.clear();
    }
};

}  // namespace peer
