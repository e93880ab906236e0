#pragma once
// The title: Play, replays of the intro and the outro, and the social page that suits the
// player's language. The first visit of each application run stores DeathSeries = 5.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class FirstScene : public engine::Component {
public:
    static constexpr int kDebugBalance = 2000;

    // Designer-set.
    engine::AudioClipPtr audio;
    bool deleteAll = false;  // debug: wipes every stored entry at start
    bool getMoney = false;   // debug: stores a balance of kDebugBalance at start
    engine::Ref<engine::GameObject> btnIntro, btnOutro, btnFB, btnVK;
    std::vector<std::string> links;  // opened by GoToURL(index)
    // Hides the advertising banner (bound to the ads facade by the scene).
    std::function<void()> hideBanner;

    static inline bool justLaunched = true;  // the first title visit of this application run

    void Start() override;
    void Play();
    void PlayIntro();
    void PlayOutro();
    void GoToURL(int index);
};
