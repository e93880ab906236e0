#pragma once
// Gives back one life per recovery period of the device's local clock, up to Settings::maxLives,
// also for the time the game was closed. The stored `Lives` entry is the count; `LastTimeStamp`
// holds the local moment at which the current period started and exists only while lives are
// below the maximum. Other code changes lives only through the stored entry; the recoverer picks
// the change up within a second (within a frame while lives are full). It never lowers a count
// above the maximum (jar prizes) and never raises one to above it.
//
// One long-lived instance: Instance() creates the "LivesRecoverer" object on first use, it
// survives scene loads, and a second copy removes itself. Main thread only.
#include <chrono>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class LivesRecoverer : public engine::Component {
public:
    static inline LivesRecoverer* instance = nullptr;
    static LivesRecoverer* Instance();

    int lives = 0;                // as last read from and written to the store
    float nextLiveTime = 120;     // seconds of one recovery period
    float timeToNextLive = -1;    // seconds to the next life; -1 while none is recovering

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Job();
    void StoreTimer();

    std::chrono::system_clock::time_point liveTimer{};
};
