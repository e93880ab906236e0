#pragma once
// The long-lived effect player: a pool of MyAudioSource with an on/off switch kept under
// "sfxOffOn". A one-shot effect is Play(clip, false, false, 1).
#include "game/audio/MyAudioSource.h"
#include "game/audio/SoundPlayer.h"

class SFXPlayer : public SoundPlayer<SFXPlayer, MyAudioSource> {
public:
    static constexpr const char* kPrefKey = "sfxOffOn";
    static constexpr const char* kInitLog = "Init SFX Player ";
};
