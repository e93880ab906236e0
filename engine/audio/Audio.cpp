#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct State {
    std::unique_ptr<Mixer> mixer;
    Audio::Backend backend = Audio::Backend::Headless;
    uint64_t epoch = 0;
    bool deviceOpen = false;
    double lastClock = 0;  // unscaled time the headless voices were last moved to
    double captureDue = 0;        // frames of play clock not yet mixed (Capture)
    std::vector<float> captured;  // Capture: the mix so far

    ~State() { Close(); }
    void Close() {
        if (deviceOpen) {
            Mix_HookMusic(nullptr, nullptr);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            deviceOpen = false;
        }
        mixer.reset();
    }
};

State& S() {
    static State s;
    return s;
}

void MixCallback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)), Audio::kDeviceRate);
}

// ALSA reports every step of a failed device search on stderr; the caller says it in one line.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool OpenDeviceQuietly(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format changes allowed: SDL converts our 44.1 kHz stereo float to whatever the card wants.
    if (Mix_OpenAudioDevice(Audio::kDeviceRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_HookMusic(MixCallback, &mixer);
    return true;
}

bool OpenDevice(Mixer& mixer) {
    snd_lib_error_set_handler(QuietAlsa);
    const bool open = OpenDeviceQuietly(mixer);
    snd_lib_error_set_handler(nullptr);
    return open;
}

}  // namespace

Audio::Backend Audio::Init(Backend wanted) {
    State& s = S();
    s.Close();
    s.mixer = std::make_unique<Mixer>();
    s.mixer->SetMasterVolume(AudioListener::volume());
    s.mixer->SetPaused(AudioListener::pause());
    ++s.epoch;
    s.lastClock = Time::unscaledTime();
    s.captureDue = 0;
    s.captured.clear();
    s.backend = wanted == Backend::Capture ? Backend::Capture : Backend::Headless;
    if (wanted == Backend::Device) {
        s.deviceOpen = OpenDevice(*s.mixer);
        if (s.deviceOpen) s.backend = Backend::Device;
        else Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
    }
    s.mixer->SetRendering(s.backend == Backend::Device    ? Mixer::Rendering::Background
                          : s.backend == Backend::Capture ? Mixer::Rendering::Blocking
                                                          : Mixer::Rendering::Never);
    return s.backend;
}

void Audio::Shutdown() {
    S().Close();
    S().backend = Backend::Headless;
    ++S().epoch;
}

Audio::Backend Audio::backend() { return S().backend; }
bool Audio::initialised() { return S().mixer != nullptr; }
uint64_t Audio::epoch() { return S().epoch; }

Mixer& Audio::mixer() {
    State& s = S();
    if (!s.mixer) Init(Backend::Headless);
    SyncClock();
    return *s.mixer;
}

void Audio::SyncClock() {
    State& s = S();
    if (s.backend == Backend::Device) return;
    const double now = Time::unscaledTime();
    // A new engine restarts its clocks at 0; the play clock follows without jumping.
    if (now > s.lastClock) {
        if (s.backend == Backend::Headless) {
            s.mixer->Advance(now - s.lastClock);
        } else {
            constexpr size_t kMaxFrames = static_cast<size_t>(kMaxCaptureSeconds * kDeviceRate);
            s.captureDue += (now - s.lastClock) * kDeviceRate;
            const auto frames = static_cast<size_t>(s.captureDue);
            s.captureDue -= static_cast<double>(frames);
            // Mixed in device-sized buffers, so the limiter and fades run as they would on a card.
            for (size_t done = 0; done < frames;) {
                const int n = static_cast<int>(std::min<size_t>(1024, frames - done));
                const size_t at = s.captured.size();
                if (at / 2 >= kMaxFrames) {
                    s.mixer->Advance(static_cast<double>(frames - done) / kDeviceRate);
                    break;
                }
                s.captured.resize(at + 2 * static_cast<size_t>(n));
                s.mixer->Mix(s.captured.data() + at, n, kDeviceRate);
                done += static_cast<size_t>(n);
            }
        }
    }
    s.lastClock = now;
}

std::vector<float> Audio::TakeCapture() {
    State& s = S();
    if (s.mixer) SyncClock();
    return std::exchange(s.captured, {});
}

}  // namespace engine
