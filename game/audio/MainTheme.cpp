/*
 * Chains the themes by timer: PlayCurrent starts the clip at _currentClip and schedules _Play
 * after that clip's length, and _Play advances the index and calls PlayCurrent again.
 */
#include "game/audio/MainTheme.h"

#include "engine/core/Engine.h"
#include "game/audio/MusicPlayer.h"

void MainTheme::Awake() {
    if (inst && inst != this) {
        engine::Destroy(this);
        return;
    }
    inst = this;
    engine::DontDestroyOnLoad(gameObject());
    _currentClip = 0;
}

void MainTheme::OnDestroy() {
    if (inst == this) inst = nullptr;
}

void MainTheme::StartPlaying() {
    if (!startMusic || mainThemes.empty()) return;
    startMusic = false;
    PlayCurrent();
}

void MainTheme::_Play() {
    if (mainThemes.empty()) return;
    // Wraps at the end: with 3 themes the index runs 0, 1, 2, 0.
    _currentClip = (_currentClip + 1) % static_cast<int>(mainThemes.size());
    PlayCurrent();
}

void MainTheme::PlayCurrent() {
    const engine::AudioClipPtr& clip = mainThemes[static_cast<size_t>(_currentClip)];
    MusicPlayer* player = MusicPlayer::Instance();
    if (!player->IsPlaying(clip)) player->Play(clip, false, true, volume);
    // A null clip schedules nothing, so the chain ends there.
    if (clip) Invoke(&MainTheme::_Play, clip->length());
}
