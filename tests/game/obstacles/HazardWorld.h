#pragma once
// A headless world with the hazard and worm templates registered, headless audio and a real
// preference store (a worm's death plays a sound), and small helpers to place and run things.
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/play/Worm.h"
#include "game/scenes/HazardTemplates1.h"
#include "game/scenes/WormTemplates.h"
#include "tests/game/audio/SoundTestWorld.h"

class HazardWorld {
public:
    static constexpr float kFrame = 0.02f;

    HazardWorld() {
        HazardTemplates1::Register(INCHWORM_SOURCE_DIR "/assets");
        WormTemplates::Register();
    }
    engine::Engine& e() { return *sound.engine; }

    // A copy of the template at `path` with its origin at (x, 0); its first T.
    template <class T>
    T* Place(const char* path, float x) {
        engine::GameObject* g = engine::Instantiate(*engine::Resources::Load(path));
        g->transform().SetPosition({x, 0, 0});
        return g->GetComponentInChildren<T>();
    }
    Worm* PlaceWorm(float x, bool bent) {
        Worm* w = Place<Worm>(WormTemplates::kWorm, x);
        w->isBent = bent;
        w->ApplyAppearance();
        return w;
    }
    static bool Alive(const Worm* w) { return w->gameObject()->activeSelf(); }

    // Runs frames until `done` holds, at most `seconds`; the scaled time it took, or -1.
    float RunUntil(const std::function<bool()>& done, float seconds) {
        const float start = engine::Time::time();
        for (int i = 0; i * kFrame <= seconds; ++i) {
            if (done()) return engine::Time::time() - start;
            e().Frame(kFrame);
        }
        return done() ? engine::Time::time() - start : -1;
    }
    void Run(float seconds) { e().RunFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }

    SoundTestWorld sound;
};
