#pragma once
// Records one attempt at a level, or plays a recording back, around the engine's frames. The
// attempt runs from the level scene's start to the flag or the first death; the engine's shared
// random generator is seeded when the level scene loads, so cranes, offers and the bot repeat.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Replay.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace inchworm {

class ReplaySession {
public:
    enum class Mode { Live, Record, Play, Bot, RaceBot };

    // Live: seeds each level start from the clock. Record: also writes the first attempt to
    // `path`. Play: feeds `replay` and reports the result line. Bot: seeds the level start with
    // `botSeed`, lets a WormBot play it (LevelBot) and reports the result line. RaceBot: seeds the
    // race scene's first load with `botSeed` (so the track repeats), lets a WormBot steer the
    // player's worm (RaceBot) and reports "result: won|lost time=T deaths=D".
    ReplaySession(engine::Engine& engine, Mode mode, std::string path = {}, std::optional<Replay> replay = {},
                  int32_t botSeed = 1);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Before each frame, with the frame length it will get. In Play mode the recording decides the
    // length and queues the frame's input; the return is that length.
    float BeforeFrame(float frameSeconds);
    // Every window event, in Record mode, before the input layer sees it.
    void Observe(const SDL_Event& event);
    // Live mode: records the next attempt (from the next level start) to `path`, then goes on live.
    void RecordNext(std::string path);

    // Play and Bot modes: set once the attempt has ended (or timed out); the line to print.
    bool done() const { return done_; }
    const std::string& resultLine() const { return result_; }

    static constexpr float kPlayTimeout = 600;  // seconds of game time
    // Frames a play-back runs at most, whatever its frame lengths: 600 s at the shortest frame.
    static constexpr size_t kMaxPlayFrames = 6'000'000;

private:
    void OnLevelStart();
    void OnRaceStart();
    void OnFinished();
    void OnDied();
    void End(std::string line);

    engine::Engine& engine_;
    Mode mode_;
    std::string path_;
    Replay recording_;
    bool recording_active_ = false;
    bool recorded_ = false;
    bool backToLive_ = false;  // a RecordNext recording: live again once it is saved
    std::optional<Replay> replay_;
    int32_t botSeed_ = 1;
    size_t nextEvent_ = 0;
    size_t frame_ = 0;       // Play and Bot: frames fed so far; Record: frames recorded
    float lastFrameSeconds_ = 0;
    bool started_ = false;   // the level scene has loaded
    double startTime_ = 0;
    bool done_ = false;
    std::string result_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // listeners outlive nothing
};

}  // namespace inchworm
