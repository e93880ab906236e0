#include "engine/audio/Audio.h"

#include <SDL.h>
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
    SDL_AudioDeviceID device = 0;  // 0 while no sound card is open
    double lastClock = 0;  // unscaled time the headless voices were last moved to
    double captureDue = 0;        // frames of play clock not yet mixed (Capture)
    std::vector<float> captured;  // Capture: the mix so far

    ~State() { Close(); }
    void Close() {
        if (device != 0) {
            SDL_CloseAudioDevice(device);  // waits for the callback to return
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            device = 0;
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

SDL_AudioDeviceID OpenDeviceQuietly(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = Audio::kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = MixCallback;
    want.userdata = &mixer;
    // No format changes allowed: SDL converts our 44.1 kHz stereo float to whatever the card wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}

SDL_AudioDeviceID OpenDevice(Mixer& mixer) {
    snd_lib_error_set_handler(QuietAlsa);
    const SDL_AudioDeviceID device = OpenDeviceQuietly(mixer);
    snd_lib_error_set_handler(nullptr);
    return device;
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
        s.device = OpenDevice(*s.mixer);
        if (s.device != 0) s.backend = Backend::Device;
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
