#pragma once
// A scenery prop whose armature frame follows the camera: animation 0 runs through once per
// 2.5 world units of camera travel, held at that progress.
#include "engine/anim/Armature.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class Cyber : public engine::Component {
public:
    Cyber() = default;
    Cyber(const Cyber& other) : engine::Component(other), cam(other.cam) {}

    engine::Ref<engine::GameObject> cam;  // the camera; the main camera when left empty
    float progress = 0;                   // the last progress set, 0..1

    static constexpr float kTravel = 2.5f;  // world units of camera travel per run of the animation

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Armature> anim;
};
