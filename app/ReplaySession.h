#pragma once
// Records the attempts at a level, or plays a recording back, around the engine's frames. An
// attempt runs from the level scene's start to the flag or the death; the engine's shared random
// generator is seeded when the level scene loads, so cranes, offers and the bot repeat. Every
// attempt a player makes is recorded, with the worm's pose track; the fastest unassisted finish of
// each level is kept (BestRuns) and shown as the ghost of the next attempts when ghosts are on.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BestRuns.h"
#include "app/Replay.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace inchworm {

class ReplaySession {
public:
    enum class Mode { Live, Player, Record, Play, Bot, RaceBot };

    // Live: seeds the run once from the clock (a script's own seed holds across levels). Player (a
    // player's window run): seeds each level start from the clock and records every attempt for
    // the best runs, the ghost and watching. Record: also writes the first attempt to
    // `path`. Play: feeds `replay` and reports the result line; with a `path`, writes the attempt
    // played back there with its pose track and level hash. Bot: seeds the level start with
    // `botSeed`, lets a WormBot play it (LevelBot) and reports the result line. RaceBot: seeds the
    // race scene's first load with `botSeed` (so the track repeats), lets a WormBot steer the
    // player's worm (RaceBot) and reports "result: won|lost time=T deaths=D". Both bots start
    // with `botStupidity` (0: full skill).
    ReplaySession(engine::Engine& engine, Mode mode, std::string path = {}, std::optional<Replay> replay = {},
                  int32_t botSeed = 1, float botStupidity = 0);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Before each frame, with the frame length it will get. In Play mode the recording decides the
    // length and queues the frame's input; the return is that length.
    float BeforeFrame(float frameSeconds);
    // Every window event, in Record mode, before the input layer sees it.
    void Observe(const SDL_Event& event);
    // Live and Player modes: records the next attempt (from the next level start) to `path`, then goes on live.
    void RecordNext(std::string path);

    // Player: the last attempt that ended, played back in the level scene through the
    // same path as Play, over a scratch store (nothing the play-back does is kept); false when
    // there is none. Esc stops it, Tab switches 1x and 2x; the player's own input is not fed.
    bool WatchLast();
    bool watching() const { return watching_; }
    // Recorded frames to run per shown frame while watching.
    int framesPerShownFrame() const;
    // A window event while watching: true when the play-back took it (its keys) or drops it.
    bool TakeWatchEvent(const SDL_Event& event);
    // Writes the last attempt that ended as <data>/replays/levelNN-MMmSSs-<local time>.json;
    // the path, or empty (logged) on failure.
    std::string SaveLast();

    // Play and Bot modes: set once the attempt has ended (or timed out); the line to print.
    bool done() const { return done_; }
    const std::string& resultLine() const { return result_; }

    static constexpr float kPlayTimeout = 600;  // seconds of game time
    // Frames a play-back runs at most, whatever its frame lengths: 600 s at the shortest frame.
    static constexpr size_t kMaxPlayFrames = 6'000'000;

    // The level hash of the shipped file of level `index` (empty when it cannot be read).
    static std::string LevelHash(int index);
    // The last attempt that ended (at the flag or a death) in Player mode.
    const std::optional<Replay>& lastAttempt() const { return lastAttempt_; }

private:
    void OnLevelStart();
    void OnRaceStart();
    void OnFinished();
    void OnDied();
    void End(std::string line);
    void AttemptEnded(bool finished);
    void StopWatching();
    float FeedRecorded(const Replay& r, size_t& nextEvent, size_t& frame);
    void ShowGhost(int level);

    engine::Engine& engine_;
    Mode mode_;
    std::string path_;
    Replay recording_;
    bool recording_active_ = false;
    bool recorded_ = false;
    std::optional<Replay> lastAttempt_;
    float lastAttemptSeconds_ = 0;  // game seconds at its end
    BestRuns bestRuns_;
    std::string levelHash_;  // of the level being played
    // The store values an attempt's level start reads (balance, skin): a play-back starts from them.
    struct StoreValue {
        MyPlayerPrefs::Variables key;
        std::string subName, value;
    };
    std::vector<StoreValue> startValues_, lastStartValues_;
    // Watching.
    bool watching_ = false, watchStarted_ = false, stopWatch_ = false;
    std::optional<Replay> watch_;
    size_t watchEvent_ = 0, watchFrame_ = 0, watchGrace_ = 0;
    std::filesystem::path watchFolder_;
    std::unique_ptr<engine::PlayerPrefs> watchStore_;
    engine::PlayerPrefs* realStore_ = nullptr;
    bool backToLive_ = false;  // a RecordNext recording: live again once it is saved
    Mode liveMode_ = Mode::Live;  // the mode a RecordNext recording goes back to
    std::optional<Replay> replay_;
    int32_t botSeed_ = 1;
    float botStupidity_ = 0;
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
