#pragma once
// The long-lived music player: a pool of engine audio sources with an on/off switch kept under
// "musicOffOn". Level and map music is StopAll() then Play(clip, true, true, 1) unless the clip
// is already playing, so the same music runs on across scene reloads.
#include "engine/audio/AudioSource.h"
#include "game/audio/SoundPlayer.h"

class MusicPlayer : public SoundPlayer<MusicPlayer, engine::AudioSource> {
public:
    static constexpr const char* kPrefKey = "musicOffOn";
    static constexpr const char* kInitLog = "Init Music Player ";

    void StopAll();
};
