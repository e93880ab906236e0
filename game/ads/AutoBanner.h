#pragma once
// Shows the banner after every scene load once the facade is ready, whatever the per-scene lists
// say. Kept across scene loads; placed in no shipped scene.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

class AutoBanner : public engine::Component {
public:
    void Awake() override;
    void Start() override;

private:
    void OnSceneLoaded(engine::Scene& scene);
    engine::Routine CheckCoroutine();
};
