#pragma once
// Frame clocks, advanced once per frame by the engine. Gameplay reads scaled time only.
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();              // seconds, scaled; the fixed step inside FixedUpdate
    static float unscaledDeltaTime();      // seconds of this frame, capped at maximumDeltaTime
    static float time();                   // seconds of scaled time since start-up
    static double timeAsDouble();
    static float unscaledTime();           // seconds of unscaled time since start-up
    static float realtimeSinceStartup();   // seconds; headless runs advance it by the frame time
    static float fixedDeltaTime() { return kFixedStep; }
    static float fixedTime();              // scaled time of the current fixed step
    static int frameCount();               // frames begun since start-up
    static float timeScale();              // 1 normal, 0 stops game time (and physics)
    static void SetTimeScale(float scale);

    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    static constexpr int kMaxFixedStepsPerFrame = 17;

private:
    friend class Engine;
    struct State {
        double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    static State& S();
};

}  // namespace engine
