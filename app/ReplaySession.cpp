/*
 * Records attempts at a level, plays recordings back and runs the bots, depending on mode_. Scene
 * loads lead to OnLevelStart or OnRaceStart, which seed the shared random generator and listen for
 * the end of the attempt. From then on BeforeFrame supplies each frame's length, stores it or
 * feeds recorded input, and Observe stores live input under the current frame number. A player's
 * attempt closes in AttemptEnded and becomes lastAttempt_, which can be saved or watched; the
 * other modes close in End with a result line. While watching_ is set, a temporary preference
 * store replaces the player's own.
 */
#include "app/ReplaySession.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <stdlib.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
#include "game/core/GameSettings.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/play/AttemptReplays.h"
#include "game/play/GameController.h"
#include "game/play/Ghost.h"
#include "game/play/Worm.h"
#include "game/race/LevelBot.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/RaceBot.h"

namespace inchworm {
namespace {

// Canvas reference units per screen pixel, as the UI's shrink-to-fit canvas scales.
float CanvasScale(int width, int height) {
    // The smaller ratio decides. A 1280x720 screen gives 0.6667 both ways; 2560x1080 gives 1.333
    // and 1, so 1. Reference units times this are pixels, which is how play-back uses it;
    // recording divides by it.
    return std::min(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);
}

// Recorded names are in lower case. The unsigned char parameter matters, as tolower is undefined
// for negative values.
std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

using V = MyPlayerPrefs::Variables;

// Frames a play-back stays on its last recorded frame, so its end is seen before the level returns.
constexpr size_t kWatchGraceFrames = 90;

// Folds the upper half of the clock count into the lower one, so both halves have a say in the
// 32-bit seed.
int32_t ClockSeed() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<int32_t>(static_cast<uint32_t>(now ^ (now >> 32)));
}

}  // namespace

ReplaySession::ReplaySession(engine::Engine& engine, Mode mode, std::string path, std::optional<Replay> replay,
                             int32_t botSeed, float botStupidity)
    : engine_(engine),
      mode_(mode),
      path_(std::move(path)),
      bestRuns_(engine::Platform::DataFolder() / "replays"),
      replay_(std::move(replay)),
      botSeed_(botSeed),
      botStupidity_(botStupidity) {
    // The one place where a live run is seeded; OnLevelStart leaves the generator alone in this
    // mode.
    if (mode_ == Mode::Live) engine::Random::InitState(ClockSeed());
    // The listener captures this but may be called after the session is gone, so it tests the weak
    // reference before touching any member. The level and race listeners below do the same.
    std::weak_ptr<bool> alive = alive_;
    engine_.sceneLoaded.AddListener([this, alive](engine::Scene& scene) {
        if (alive.expired()) return;
        if (scene.name == "Game") {
            OnLevelStart();
        } else if (scene.name == "MultiplayerLevel" && mode_ == Mode::RaceBot) {
            OnRaceStart();
        } else if (backToLive_) {
            // Left before the attempt ended (the editor's Esc): nothing worth replaying.
            recording_active_ = false;
            backToLive_ = false;
            mode_ = liveMode_;
        }
    });
    // These hooks also capture this, and the destructor clears them for that reason.
    if (mode_ == Mode::Player) {
        AttemptReplays::watchLast = [this] { return WatchLast(); };
        AttemptReplays::saveLast = [this] { return SaveLast(); };
        AttemptReplays::hasLast = [this] { return lastAttempt_.has_value(); };
    }
    // The screen takes the recorded size, so the pixel positions that FeedRecorded works out from
    // that size land on the same spots.
    if (mode_ == Mode::Play) {
        AttemptReplays::playingBack = true;
        engine::Screen::SetSize(replay_->screenWidth, replay_->screenHeight);
        engine::Input::SetScreenSize(replay_->screenWidth, replay_->screenHeight);
    }
}

ReplaySession::~ReplaySession() {
    *alive_ = false;
    // The watch store is the active preference store at this point, so the real one goes back in
    // before it is destroyed, and its folder is removed last.
    if (watching_) {
        engine::PlayerPrefs::SetInstance(realStore_);
        AttemptReplays::watching = false;
        std::error_code ec;
        watchStore_.reset();
        std::filesystem::remove_all(watchFolder_, ec);
    }
    AttemptReplays::playingBack = false;
    // Only Player mode sets the hooks in the constructor, and hasLast stands for all three.
    if (AttemptReplays::hasLast) {
        AttemptReplays::watchLast = nullptr;
        AttemptReplays::saveLast = nullptr;
        AttemptReplays::hasLast = nullptr;
    }
}

std::string ReplaySession::LevelHash(int index) {
    return Replay::HashFile((AssetsFolder() / "levels" / GameScene::LevelFileName(index)).string());
}

// Reads levelHash_, so OnLevelStart must have set it for this level first. The best run is looked
// up by level and hash together.
void ReplaySession::ShowGhost(int level) {
    Ghost* ghost = Ghost::instance;
    const GameController* controller = GameController::instance;
    if (!ghost || !GameSettings::GhostOn() || (controller && controller->testLevel)) return;
    if (auto best = bestRuns_.Load(level, levelHash_)) {
        // The step count is read before the next line moves the poses away.
        engine::Log::Info("ghost of the best run: " + std::to_string(best->poses.size()) + " steps");
        ghost->Show(std::make_shared<const GhostTrack>(std::move(best->poses)));
    }
}

// Runs at each load of the "Game" scene. It picks the seed for the mode, opens a new recording if
// one is due, takes the snapshot for a later play-back and hooks up the end of the attempt. The
// early returns matter: a watched play-back must not start a recording, and the modes with a
// single attempt ignore later loads.
void ReplaySession::OnLevelStart() {
    if (watching_) {
        // The play-back's level start: its own seed, no recording, no ghost.
        watchStarted_ = true;
        recording_active_ = false;
        const int32_t seed = watch_->seed;
        engine::Random::InitState(seed);
        // The hooks run at level start may use up random numbers, so the recorded seed is set once
        // more after them.
        if (GameController* level = GameController::instance)
            level->startHooksDone.AddListener([seed] { engine::Random::InitState(seed); });
        return;
    }
    // A live run keeps the shared generator as the run seeded it (a script's seed holds across
    // levels); a player's attempts, recordings and their replays seed it per attempt.
    if (mode_ == Mode::Live) return;
    const bool once = mode_ != Mode::Player;
    if (started_ && once) return;  // one attempt: the first level start
    started_ = true;
    // The time limit in BeforeFrame counts from here, not from the start of the program.
    startTime_ = engine::Time::timeAsDouble();
    int32_t seed;
    if (mode_ == Mode::Play) {
        seed = replay_->seed;
    } else if (mode_ == Mode::Bot) {
        seed = botSeed_;
    } else {
        seed = ClockSeed();
    }
    engine::Random::InitState(seed);
    // Again once the level's start hooks have run: an offer or an owed ad may draw from the shared
    // generator there, and the level must not depend on whether one did.
    if (GameController* level = GameController::instance) level->startHooksDone.AddListener([seed] { engine::Random::InitState(seed); });
    const int levelIndex = MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::CurrentLevel, 0);
    // A level file played from the editor has no shipped file to name: its hash stays unknown.
    const GameController* played = GameController::instance;
    levelHash_ = played && played->testLevel ? std::string{} : LevelHash(levelIndex);
    if (mode_ == Mode::Player || (mode_ == Mode::Record && !recorded_)) {
        recording_ = Replay{};
        recording_.level = levelIndex;
        recording_.seed = seed;
        recording_.screenWidth = engine::Screen::width();
        recording_.screenHeight = engine::Screen::height();
        recording_.levelHash = levelHash_;
        recording_.speed = GameSettings::AssistPercent();
        // The level loads in the first phase of this frame: it is the recording's frame 0.
        recording_.frameTimes.push_back(lastFrameSeconds_);
        // One frame is stored already, so frame_ is 1. The next BeforeFrame makes it 2, and input
        // observed after that gets index 1.
        frame_ = 1;
        recording_active_ = true;
    }
    if (mode_ == Mode::Player) {
        // Remembers the balance, previous level and skin from before the attempt changes them, so
        // that WatchLast can start from the same values. The opened mark is kept per skin, hence
        // the skin name as its sub-key. A key that is not set is left out and stays unset in the
        // play-back too.
        startValues_.clear();
        const std::string skin = MyPlayerPrefs::HasKey(V::SelectedSkin) ? MyPlayerPrefs::GetValue(V::SelectedSkin, "") : "";
        const std::pair<V, std::string> keys[] = {{V::Balance, ""}, {V::PrevLevel, ""}, {V::SelectedSkin, ""}, {V::IsSkinOpened, skin}};
        for (const auto& [key, sub] : keys)
            if (MyPlayerPrefs::HasKey(key, sub)) startValues_.push_back({key, sub, MyPlayerPrefs::GetValue(key, "", sub)});
    }
    ShowGhost(levelIndex);  // when ghosts are on: a headless run asks for them with --ghost
    GameController* level = GameController::instance;
    if (!level) {
        if (once) End("result: no level controller in the level scene");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    level->levelFinished.AddListener([this, alive] {
        if (!alive.expired()) OnFinished();
    });
    level->wormDied.AddListener([this, alive] {
        if (!alive.expired()) OnDied();
    });
    // Attached last, when the finish and death listeners are in place, and a level without a worm
    // for the bot ends the run with a result instead of leaving it to the timeout.
    if (mode_ == Mode::Bot && !LevelBot::Attach(*level, botStupidity_)) End("result: no worm in the level scene");
}

// Closes a player's recording, offers it as a best run and keeps it as the last attempt.
void ReplaySession::AttemptEnded(bool finished) {
    if (!recording_active_) return;
    // Cleared first, so if both the finish and the death are reported, only the first one counts.
    recording_active_ = false;
    const GameController* level = GameController::instance;
    // After a death finishTime keeps its default of -1, which marks an attempt that did not reach
    // the flag.
    if (finished && level) recording_.finishTime = level->time;
    lastAttemptSeconds_ = level ? level->time : 0;
    // The poses go in before Offer is called below, because a kept best run needs them to be shown
    // as a ghost.
    if (Ghost::instance) recording_.poses = Ghost::instance->recorded();
    // The kept best run counts the game seconds of a full-speed run of a shipped level only.
    if (finished && level && !level->assisted() && !level->testLevel && bestRuns_.Offer(recording_))
        engine::Log::Info("a new best run of level " + std::to_string(recording_.level + 1) + " kept in " +
                          bestRuns_.PathFor(recording_.level).string());
    // Moved only after Offer has had the recording; the member is then reset, as a moved-from
    // Replay has no defined content.
    lastAttempt_ = std::move(recording_);
    lastStartValues_ = startValues_;
    recording_ = Replay{};
}

void ReplaySession::OnRaceStart() {
    if (mode_ != Mode::RaceBot || started_) return;  // one race: the first load
    started_ = true;
    startTime_ = engine::Time::timeAsDouble();
    // Before the spawner runs: the track comes from the seed.
    engine::Random::InitState(botSeed_);
    if (!RaceBot::Attach(botStupidity_)) {
        End("result: no race level in the race scene");
        return;
    }
    MultiplayerLevel* race = engine::FindObjectOfType<MultiplayerLevel>();
    std::weak_ptr<bool> alive = alive_;
    // The race object can go away before the session or after it, so both the reference and the
    // session are tested.
    race->playerFinished.AddListener([this, alive, r = engine::Ref<MultiplayerLevel>(race)] {
        if (alive.expired() || !r) return;
        End(std::string("result: ") + (r->won() ? "won" : "lost") + " time=" + std::to_string(static_cast<int>(r->raceTime())) +
            " deaths=" + std::to_string(r->deaths()));
    });
}

void ReplaySession::OnFinished() {
    if (mode_ == Mode::Player) {
        AttemptEnded(true);
        return;
    }
    const GameController* level = GameController::instance;
    // Whole seconds by cutting off the fraction: 21.9 is reported as 21.
    const int t = level ? static_cast<int>(level->time) : 0;
    End("result: finished time=" + std::to_string(t));
}

void ReplaySession::OnDied() {
    if (mode_ == Mode::Player) {
        AttemptEnded(false);
        return;
    }
    const GameController* level = GameController::instance;
    float x = 0;
    if (level && level->worm) x = level->worm->transform().position().x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "result: died x=%.2f time=%d", static_cast<double>(x), level ? static_cast<int>(level->time) : 0);
    End(buf);
}

// Settles the result of a run that is not a player's own attempt. Only the first call counts, so a
// timeout after a finish changes nothing. Record mode saves its recording here; Play mode, when
// given a path, saves a new copy of what it just played.
void ReplaySession::End(std::string line) {
    if (done_) return;
    done_ = true;
    result_ = std::move(line);
    if (mode_ == Mode::Record && recording_active_) {
        recording_active_ = false;
        recorded_ = true;
        if (Ghost::instance) recording_.poses = Ghost::instance->recorded();
        std::string error;
        if (recording_.Save(path_, &error)) engine::Log::Info("recorded the attempt in " + path_ + " (" + result_ + ")");
        else engine::Log::Error("could not save the recording: " + error);
        // After a recording asked for with RecordNext the session returns to the earlier mode, and
        // done_ is cleared so that it can end again later.
        if (backToLive_) {
            backToLive_ = false;
            mode_ = liveMode_;
            done_ = false;
        }
    }
    if (mode_ != Mode::Play || path_.empty()) return;
    // The attempt as played here: on this level file, with the worm's poses, so it can serve as a
    // best run or be shared.
    Replay played = *replay_;
    const GameController* level = GameController::instance;
    played.levelHash = levelHash_;
    // Only a result that begins with "result: finished" gets a time; a death or a timeout is saved
    // as -1, which Serialize leaves out.
    played.finishTime = result_.rfind("result: finished", 0) == 0 && level ? level->time : -1;
    played.poses = Ghost::instance ? Ghost::instance->recorded() : GhostTrack{};
    std::string error;
    if (played.Save(path_, &error)) engine::Log::Info("recorded the attempt played back in " + path_);
    else engine::Log::Error("could not save the recording: " + error);
}

// Arms the session to record the next level start, and is ignored outside Live and Player. The
// current mode must be stored before it is overwritten. started_ and done_ are cleared because
// either would make the coming attempt be skipped, in OnLevelStart or in End.
void ReplaySession::RecordNext(std::string path) {
    if (mode_ != Mode::Live && mode_ != Mode::Player) return;
    liveMode_ = mode_;
    mode_ = Mode::Record;
    path_ = std::move(path);
    started_ = false;
    recorded_ = false;
    done_ = false;
    backToLive_ = true;
}

// Injects the input due by this frame and returns the frame's recorded length, moving both
// counters on. Positions go from reference units to pixels: on a 1280x720 recording 960, 540
// becomes 640, 360. The frame list must not be empty, as its last length is repeated once the
// recording has run out.
float ReplaySession::FeedRecorded(const Replay& r, size_t& nextEvent, size_t& frame) {
    const float scale = CanvasScale(r.screenWidth, r.screenHeight);
    while (nextEvent < r.events.size() && r.events[nextEvent].frame <= static_cast<int>(frame)) {
        const ReplayEvent& e = r.events[nextEvent++];
        const engine::Vector2 at{e.x * scale, e.y * scale};
        switch (e.kind) {
            case ReplayEvent::Kind::Mouse:
                engine::Input::InjectMouseMove(at);
                engine::Input::InjectMouseButton(static_cast<int>(e.id), e.phase == "down", at);
                break;
            case ReplayEvent::Kind::Touch: {
                const auto phase = e.phase == "began"   ? engine::TouchPhase::Began
                                   : e.phase == "moved" ? engine::TouchPhase::Moved
                                                        : engine::TouchPhase::Ended;
                engine::Input::InjectTouch(e.id, phase, at);
                break;
            }
            case ReplayEvent::Kind::Key: engine::Input::InjectKey(e.key, e.phase == "down"); break;
        }
    }
    const float dt = frame < r.frameTimes.size() ? r.frameTimes[frame] : r.frameTimes.back();
    ++frame;
    return dt;
}

// To be called once at the start of each frame; the return value is the length that the frame
// should have. Watching is tested before the mode, because it takes place while mode_ is still
// Player.
float ReplaySession::BeforeFrame(float frameSeconds) {
    if (watching_) {
        // The request is carried out here, between frames, and not in the event handler or the
        // middle of a feed.
        if (stopWatch_) {
            StopWatching();
            return frameSeconds;
        }
        // The grace counter moves only once the recorded frames are used up. Its 90th step sets
        // the flag, and the next call returns to the level.
        if (watchFrame_ >= watch_->frameTimes.size() && ++watchGrace_ >= kWatchGraceFrames) stopWatch_ = true;
        return FeedRecorded(*watch_, watchEvent_, watchFrame_);
    }
    if (mode_ == Mode::Live) return frameSeconds;
    if (mode_ == Mode::Record || mode_ == Mode::Player) {
        // Kept even when nothing is being recorded: a level start later in this frame needs it as
        // the length of frame 0.
        lastFrameSeconds_ = frameSeconds;
        // An attempt left running for days is not kept: a recording holds kMaxFrames at most.
        if (recording_active_ && (recording_.frameTimes.size() >= Replay::kMaxFrames ||
                                  recording_.events.size() >= Replay::kMaxEvents))
            recording_active_ = false;
        if (recording_active_) {
            recording_.frameTimes.push_back(frameSeconds);
            ++frame_;
        }
        return frameSeconds;
    }
    // Reached only by the play-back and bot modes. The frame limit stands beside the time limit so
    // that a run whose game time hardly advances also ends.
    if (started_ && !done_ && (engine::Time::timeAsDouble() - startTime_ >= kPlayTimeout || frame_ >= kMaxPlayFrames))
        End("result: timeout");
    if (mode_ == Mode::Bot || mode_ == Mode::RaceBot) {
        ++frame_;
        return frameSeconds;
    }
    return FeedRecorded(*replay_, nextEvent_, frame_);
}

// Puts a temporary preference store in place of the player's, fills it with the values from the
// start of the attempt and loads the level again. Returns false with nothing changed if a
// play-back is already on, there is no attempt or the store cannot be made.
bool ReplaySession::WatchLast() {
    if (watching_ || !lastAttempt_ || mode_ != Mode::Player) return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "inchworm-watch-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so pattern holds the real folder
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        engine::Log::Error("no temporary folder to watch the attempt in");
        return false;
    }
    watchFolder_ = pattern;
    try {
        watchStore_ = std::make_unique<engine::PlayerPrefs>(watchFolder_ / engine::PlayerPrefs::kFileName);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("cannot watch the attempt: ") + e.what());
        std::error_code ec;
        std::filesystem::remove_all(watchFolder_, ec);
        return false;
    }
    // The order protects the player's progress: the real store is remembered, then replaced, and
    // only then are values written, so they go to the temporary one.
    realStore_ = &engine::PlayerPrefs::Instance();
    engine::PlayerPrefs::SetInstance(watchStore_.get());
    {
        MyPlayerPrefs::Batch start;
        for (const StoreValue& v : lastStartValues_) MyPlayerPrefs::SetValue(v.key, v.value, v.subName);
        MyPlayerPrefs::SetValue(V::CurrentLevel, lastAttempt_->level);
        // Full lives, so the play-back does not depend on how many the player has left.
        MyPlayerPrefs::SetValue(V::Lives, Settings::maxLives);
    }
    // lastAttempt_ stays filled, so the same attempt can be watched again or saved.
    watch_ = lastAttempt_;
    watching_ = true;
    watchStarted_ = stopWatch_ = false;
    watchEvent_ = watchFrame_ = watchGrace_ = 0;
    recording_active_ = false;  // an attempt left for the play-back is not kept
    AttemptReplays::watching = true;
    AttemptReplays::watchSpeed = 1;
    // Loaded last, since OnLevelStart looks at watching_ and watch_ to tell a play-back from a new
    // attempt.
    engine::SceneManager::LoadScene("Game");
    return true;
}

// Undoes WatchLast. watching_ is cleared before the scene loads, so that the level start counts as
// a new attempt by the player.
void ReplaySession::StopWatching() {
    watching_ = false;
    AttemptReplays::watching = false;
    AttemptReplays::watchSpeed = 1;
    // Must come before the reset, which destroys the store in use, and before the lives are read
    // below: the temporary store was given full lives.
    engine::PlayerPrefs::SetInstance(realStore_);
    watchStore_.reset();
    std::error_code ec;
    std::filesystem::remove_all(watchFolder_, ec);
    // Back to the player's own level, or the map when no life is left.
    const bool lives = MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives) > 0;
    engine::SceneManager::LoadScene(lives ? "Game" : "LevelSelect");
}

int ReplaySession::framesPerShownFrame() const { return watching_ ? AttemptReplays::watchSpeed : 1; }

// True means that the event was used up here and should not reach the game. Input is swallowed
// during a play-back, since it would mix with the recorded input; Esc asks for the end and Tab
// switches between speed 1 and 2.
bool ReplaySession::TakeWatchEvent(const SDL_Event& e) {
    if (!watching_) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            // Without this a held Tab would flip the speed with each key repeat.
            if (e.key.repeat) return true;
            if (e.key.keysym.sym == SDLK_ESCAPE) stopWatch_ = true;
            else if (e.key.keysym.sym == SDLK_TAB) AttemptReplays::watchSpeed = AttemptReplays::watchSpeed == 1 ? 2 : 1;
            return true;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return true;
        case SDL_WINDOWEVENT:
            // The play-back does not pause when the window loses the focus.
            return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        default: return false;
    }
}

// Saves the last attempt under a name made of its level, length and local time, and returns the
// path, or an empty string if there is no attempt or the write fails.
std::string ReplaySession::SaveLast() {
    if (!lastAttempt_) return {};
    const Replay& r = *lastAttempt_;
    const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local);
    // An attempt that never reached the flag has a finishTime of -1, so the time at its end is
    // used. With 83.4 seconds on level 0 the name begins "level00-01m23s-".
    const int seconds = static_cast<int>(r.finishTime >= 0 ? r.finishTime : lastAttemptSeconds_);
    char name[96];
    std::snprintf(name, sizeof name, "level%02d-%02dm%02ds-%s.json", r.level, seconds / 60, seconds % 60, stamp);
    const std::filesystem::path folder = engine::Platform::DataFolder() / "replays";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / name).string();
    std::string error;
    if (!r.Save(path, &error)) {
        engine::Log::Error("could not save the replay: " + error);
        return {};
    }
    engine::Log::Info("saved the replay " + path + "; play it with --level " + std::to_string(r.level) + " --replay " + path);
    return path;
}

// Stores one input event in the running recording, as a button, finger or key entry in the form
// that Parse accepts. Other event types are ignored.
void ReplaySession::Observe(const SDL_Event& e) {
    if ((mode_ != Mode::Record && mode_ != Mode::Player) || !recording_active_) return;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const float scale = CanvasScale(w, h);
    // frame_ counts the recorded frames, this one included.
    const int frame = static_cast<int>(frame_) - 1;
    ReplayEvent r;
    // frame_ counts and the stored number is an index, hence one less: during the second recorded
    // frame frame_ is 2 and the event gets 1.
    r.frame = std::max(0, frame);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the touch itself is recorded
            // Left is 0, right is 1 and any other button becomes 2, which keeps the id within the
            // range that Parse allows.
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            r.kind = ReplayEvent::Kind::Mouse;
            r.id = button;
            r.phase = e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up";
            r.x = static_cast<float>(e.button.x) / scale;
            // SDL counts y from the top and a recording from the bottom. On a 1280x720 screen a
            // click at pixel 640, 180 is stored as x 960 and y (720 - 180) / 0.6667 = 810.
            r.y = static_cast<float>(h - e.button.y) / scale;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            r.kind = ReplayEvent::Kind::Touch;
            r.id = static_cast<int64_t>(e.tfinger.fingerId);
            r.phase = e.type == SDL_FINGERDOWN ? "began" : e.type == SDL_FINGERUP ? "ended" : "moved";
            // SDL gives finger positions as fractions of the window, so they are multiplied up to
            // pixels before the scale is divided out.
            r.x = e.tfinger.x * static_cast<float>(w) / scale;
            r.y = (1.0f - e.tfinger.y) * static_cast<float>(h) / scale;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key is stored as one down and one up, without the repeats between them.
            if (e.key.repeat) return;
            r.kind = ReplayEvent::Kind::Key;
            r.key = KeyName(e.key.keysym.sym);
            r.phase = e.type == SDL_KEYDOWN ? "down" : "up";
            // Entries are split at blanks, so "left shift" would make five words where a key line
            // must have four, and the whole file would be refused. Such keys are not recorded.
            if (r.key.empty() || r.key.find(' ') != std::string::npos) return;
            break;
        default: return;
    }
    recording_.events.push_back(std::move(r));
}

}  // namespace inchworm
