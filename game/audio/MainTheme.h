#pragma once
// Title music: plays its themes one after another in a loop on the music player, starting with the
// first StartPlaying() of a run. One instance survives scene loads; a later copy removes itself.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

class MainTheme : public engine::Component {
public:
    static inline MainTheme* inst = nullptr;
    static inline bool startMusic = true;  // true until the first StartPlaying() of a run

    std::vector<engine::AudioClipPtr> mainThemes;  // designer-set, not empty
    float volume = 1;
    int _currentClip = 0;

    void Awake() override;
    void OnDestroy() override;
    void StartPlaying();
    void _Play();

private:
    void PlayCurrent();
};
