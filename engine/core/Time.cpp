/*
 * Reads the frame clocks from one shared state. Inside a fixed step, deltaTime, time and
 * timeAsDouble switch to the fixed step and its clock, so the same gameplay code works in both
 * places.
 */
#include "engine/core/Time.h"

namespace engine {

Time::State& Time::S() {
    static State s;
    return s;
}

float Time::deltaTime() { return S().inFixedStep ? kFixedStep : S().deltaTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(S().inFixedStep ? S().fixedTime : S().time); }
double Time::timeAsDouble() { return S().inFixedStep ? S().fixedTime : S().time; }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(S().realtime); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
int Time::frameCount() { return S().frameCount; }
float Time::timeScale() { return S().timeScale; }
// A negative scale becomes 0, so scaled time cannot be made to run backwards.
void Time::SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }

}  // namespace engine
