#include "app/ReplaySession.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/play/GameController.h"
#include "game/play/Worm.h"
#include "game/race/LevelBot.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/RaceBot.h"

namespace inchworm {
namespace {

// Canvas reference units per screen pixel, as the UI's shrink-to-fit canvas scales.
float CanvasScale(int width, int height) {
    return std::min(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);
}

std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

int32_t ClockSeed() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<int32_t>(static_cast<uint32_t>(now ^ (now >> 32)));
}

}  // namespace

ReplaySession::ReplaySession(engine::Engine& engine, Mode mode, std::string path, std::optional<Replay> replay,
                             int32_t botSeed)
    : engine_(engine), mode_(mode), path_(std::move(path)), replay_(std::move(replay)), botSeed_(botSeed) {
    if (mode_ == Mode::Live) engine::Random::InitState(ClockSeed());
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
            mode_ = Mode::Live;
        }
    });
    if (mode_ == Mode::Play) {
        engine::Screen::SetSize(replay_->screenWidth, replay_->screenHeight);
        engine::Input::SetScreenSize(replay_->screenWidth, replay_->screenHeight);
    }
}

ReplaySession::~ReplaySession() { *alive_ = false; }

void ReplaySession::OnLevelStart() {
    // A live run keeps the shared generator as the run seeded it (a script's seed holds across
    // levels); only recordings and their replays seed it per attempt.
    if (mode_ == Mode::Live) return;
    if (started_) return;  // one attempt: the first level start
    started_ = true;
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
    if (mode_ == Mode::Record && !recorded_) {
        recording_ = Replay{};
        recording_.level = MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::CurrentLevel, 0);
        recording_.seed = seed;
        recording_.screenWidth = engine::Screen::width();
        recording_.screenHeight = engine::Screen::height();
        // The level loads in the first phase of this frame: it is the recording's frame 0.
        recording_.frameTimes.push_back(lastFrameSeconds_);
        frame_ = 1;
        recording_active_ = true;
    }
    GameController* level = GameController::instance;
    if (!level) {
        End("result: no level controller in the level scene");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    level->levelFinished.AddListener([this, alive] {
        if (!alive.expired()) OnFinished();
    });
    level->wormDied.AddListener([this, alive] {
        if (!alive.expired()) OnDied();
    });
    if (mode_ == Mode::Bot && !LevelBot::Attach(*level)) End("result: no worm in the level scene");
}

void ReplaySession::OnRaceStart() {
    if (mode_ != Mode::RaceBot || started_) return;  // one race: the first load
    started_ = true;
    startTime_ = engine::Time::timeAsDouble();
    // Before the spawner runs: the track comes from the seed.
    engine::Random::InitState(botSeed_);
    if (!RaceBot::Attach()) {
        End("result: no race level in the race scene");
        return;
    }
    MultiplayerLevel* race = engine::FindObjectOfType<MultiplayerLevel>();
    std::weak_ptr<bool> alive = alive_;
    race->playerFinished.AddListener([this, alive, r = engine::Ref<MultiplayerLevel>(race)] {
        if (alive.expired() || !r) return;
        End(std::string("result: ") + (r->won() ? "won" : "lost") + " time=" + std::to_string(static_cast<int>(r->raceTime())) +
            " deaths=" + std::to_string(r->deaths()));
    });
}

void ReplaySession::OnFinished() {
    const GameController* level = GameController::instance;
    const int t = level ? static_cast<int>(level->time) : 0;
    End("result: finished time=" + std::to_string(t));
}

void ReplaySession::OnDied() {
    const GameController* level = GameController::instance;
    float x = 0;
    if (level && level->worm) x = level->worm->transform().position().x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "result: died x=%.2f time=%d", static_cast<double>(x), level ? static_cast<int>(level->time) : 0);
    End(buf);
}

void ReplaySession::End(std::string line) {
    if (done_) return;
    done_ = true;
    result_ = std::move(line);
    if (mode_ == Mode::Record && recording_active_) {
        recording_active_ = false;
        recorded_ = true;
        std::string error;
        if (recording_.Save(path_, &error)) engine::Log::Info("recorded the attempt in " + path_ + " (" + result_ + ")");
        else engine::Log::Error("could not save the recording: " + error);
        if (backToLive_) {
            backToLive_ = false;
            mode_ = Mode::Live;
            done_ = false;
        }
    }
}

void ReplaySession::RecordNext(std::string path) {
    if (mode_ != Mode::Live) return;
    mode_ = Mode::Record;
    path_ = std::move(path);
    started_ = false;
    recorded_ = false;
    done_ = false;
    backToLive_ = true;
}

float ReplaySession::BeforeFrame(float frameSeconds) {
    if (mode_ == Mode::Record) {
        lastFrameSeconds_ = frameSeconds;
        if (recording_active_) {
            recording_.frameTimes.push_back(frameSeconds);
            ++frame_;
        }
        return frameSeconds;
    }
    if (mode_ != Mode::Play && mode_ != Mode::Bot && mode_ != Mode::RaceBot) return frameSeconds;
    if (started_ && !done_ && (engine::Time::timeAsDouble() - startTime_ >= kPlayTimeout || frame_ >= kMaxPlayFrames))
        End("result: timeout");
    if (mode_ == Mode::Bot || mode_ == Mode::RaceBot) {
        ++frame_;
        return frameSeconds;
    }
    const auto& r = *replay_;
    const float scale = CanvasScale(r.screenWidth, r.screenHeight);
    while (nextEvent_ < r.events.size() && r.events[nextEvent_].frame <= static_cast<int>(frame_)) {
        const ReplayEvent& e = r.events[nextEvent_++];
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
    const float dt = frame_ < r.frameTimes.size() ? r.frameTimes[frame_] : r.frameTimes.back();
    ++frame_;
    return dt;
}

void ReplaySession::Observe(const SDL_Event& e) {
    if (mode_ != Mode::Record || !recording_active_) return;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const float scale = CanvasScale(w, h);
    // frame_ counts the recorded frames, this one included.
    const int frame = static_cast<int>(frame_) - 1;
    ReplayEvent r;
    r.frame = std::max(0, frame);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the touch itself is recorded
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            r.kind = ReplayEvent::Kind::Mouse;
            r.id = button;
            r.phase = e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up";
            r.x = static_cast<float>(e.button.x) / scale;
            r.y = static_cast<float>(h - e.button.y) / scale;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            r.kind = ReplayEvent::Kind::Touch;
            r.id = static_cast<int64_t>(e.tfinger.fingerId);
            r.phase = e.type == SDL_FINGERDOWN ? "began" : e.type == SDL_FINGERUP ? "ended" : "moved";
            r.x = e.tfinger.x * static_cast<float>(w) / scale;
            r.y = (1.0f - e.tfinger.y) * static_cast<float>(h) / scale;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;
            r.kind = ReplayEvent::Kind::Key;
            r.key = KeyName(e.key.keysym.sym);
            r.phase = e.type == SDL_KEYDOWN ? "down" : "up";
            if (r.key.empty() || r.key.find(' ') != std::string::npos) return;
            break;
        default: return;
    }
    recording_.events.push_back(std::move(r));
}

}  // namespace inchworm
