#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/Audio.h"

namespace engine {
namespace {
float g_volume = 1;
bool g_paused = false;
}  // namespace

float AudioListener::volume() { return g_volume; }
bool AudioListener::pause() { return g_paused; }

void AudioListener::SetVolume(float volume) {
    g_volume = std::clamp(volume, 0.0f, 1.0f);
    if (Audio::initialised()) Audio::mixer().SetMasterVolume(g_volume);
}

void AudioListener::SetPause(bool paused) {
    g_paused = paused;
    // mixer() first moves the play clock up to now, so the pause starts from this moment.
    if (Audio::initialised()) Audio::mixer().SetPaused(paused);
}

}  // namespace engine
