#pragma once
// A headless world with every hazard template and the worm registered, the shipped animation
// files, headless audio and a real preference store in a temporary folder (a worm's death plays a
// sound, and the level controller's store asks for the device id), with small helpers to place
// and run things.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Platform.h"
#include "game/play/Worm.h"
#include "game/scenes/MoleTemplates.h"
#include "game/scenes/RockAndPropTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TrapTemplates.h"
#include "game/scenes/WormTemplates.h"
#include "tests/game/audio/SoundTestWorld.h"

class HazardWorld {
public:
    static constexpr float kFrame = 0.02f;
    static constexpr float kGroundTop = 2;  // the top of Ground()

    HazardWorld() {
        engine::Platform::SetDataFolder(world.tmp.path());
        SetAssetsFolder(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets");
        TrapTemplates::Register(AssetsFolder());
        MoleTemplates::Register();
        RockAndPropTemplates::Register();
        WormTemplates::Register();
    }
    engine::Engine& e() { return *world.engine; }

    // A copy of the template at `path` with its origin at (x, 0); its first T.
    template <class T>
    T* Place(const char* path, float x) {
        engine::GameObject* g = engine::Instantiate(*engine::Resources::Load(path));
        g->transform().SetPosition({x, 0, 0});
        return g->GetComponentInChildren<T>();
    }
    // A copy of the template at `tpl` moved to x, keeping the template's height, active.
    engine::GameObject* PlaceAtHeight(const std::string& tpl, float x) {
        engine::GameObject* o = engine::Instantiate(*engine::Resources::Load(tpl));
        engine::Vector3 p = o->transform().position();
        p.x = x;
        o->transform().SetPosition(p);
        o->SetActive(true);
        return o;
    }
    // A worm at (x, y), active; its deaths are counted in `deaths`.
    Worm* PlaceWorm(float x, bool bent, float y = 0) {
        engine::GameObject* o = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
        o->transform().SetPosition({x, y, 0});
        o->SetActive(true);
        Worm* w = o->GetComponent<Worm>();
        w->isBent = bent;
        w->ApplyAppearance();
        w->ondeath.AddListener([this] { ++deaths; });
        return w;
    }
    // Static ground whose top is at kGroundTop, from x = -50 to 150.
    void Ground() {
        engine::GameObject* g = engine::GameObject::Create("Ground");
        g->transform().SetPosition({50, kGroundTop - 1, 0});
        g->AddComponent<engine::BoxCollider2D>()->SetSize({200, 2});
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
    bool Logged(const std::string& line) const { return world.LogCount(line) > 0; }

    SoundTestWorld world;
    int deaths = 0;
};
