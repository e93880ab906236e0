#pragma once
// The effect clips of a scene, set by the scene's designer. The first library made becomes
// `instance`; a later one destroys its own object. An unset clip plays nothing.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Component.h"

class SFXLibrary : public engine::Component {
public:
    static inline SFXLibrary* instance = nullptr;

    std::vector<engine::AudioClipPtr> axeSFX, craneSFX, spikesSFX, cargoSFX;
    engine::AudioClipPtr noSFX;        // refusals
    engine::AudioClipPtr yesSFX;       // choosing an owned skin
    engine::AudioClipPtr questionSFX;
    engine::AudioClipPtr buySFX;
    std::vector<engine::AudioClipPtr> tapSFX;  // button taps, one at random
    engine::AudioClipPtr wormDeath;
    engine::AudioClipPtr flagUp;
    engine::AudioClipPtr win;
    engine::AudioClipPtr movingStone;
    engine::AudioClipPtr openJar;
    engine::AudioClipPtr tankSFX;
    std::vector<engine::AudioClipPtr> plasmaHitSFX;
    engine::AudioClipPtr plasmaFlySFX;

    // Sets every clip from the game's synthesised effects (assets/sfx); absent names stay unset.
    void UseGameClips(const engine::AudioClipLibrary& clips);

    void Awake() override;
    void OnDestroy() override;
};
