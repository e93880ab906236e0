#pragma once
// A headless engine with the real worm and hazard templates, the shipped animation files, headless
// audio and a preference store in a temporary folder.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Platform.h"
#include "game/play/Worm.h"
#include "game/scenes/HazardTemplates2.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/WormTemplates.h"
#include "tests/game/audio/SoundTestWorld.h"

class HazardWorld {
public:
    static constexpr float kFrame = 0.02f;
    static constexpr float kGroundTop = 2;

    HazardWorld() {
        engine::Platform::SetDataFolder(world.tmp.path());  // the level controller's store asks for the device id
        SetAssetsFolder(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets");
        WormTemplates::Register();
        HazardTemplates2::Register();
    }

    // A copy of a registered template, moved to x, active.
    engine::GameObject* Place(const std::string& tpl, float x) {
        engine::GameObject* o = engine::Instantiate(*engine::Resources::Load(tpl));
        engine::Vector3 p = o->transform().position();
        p.x = x;
        o->transform().SetPosition(p);
        o->SetActive(true);
        return o;
    }
    Worm* PlaceWorm(float x, bool bent, float y = kGroundTop) {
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
    void Run(float seconds) { world.engine->RunFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
    bool Logged(const std::string& line) const { return world.LogCount(line) > 0; }

    SoundTestWorld world;
    int deaths = 0;
};
