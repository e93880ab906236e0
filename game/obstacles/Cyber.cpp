#include "game/obstacles/Cyber.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

void Cyber::Start() {
    anim = GetComponent<engine::Armature>();
    // A template copy placed by the level generator cannot name the scene's camera.
    if (!cam)
        if (engine::Camera* main = engine::Camera::main()) cam = main->gameObject();
}

void Cyber::Update() {
    engine::GameObject* c = cam.get();
    engine::Armature* a = anim.get();
    if (!c || !a) return;
    const float v = c->transform().position().x / kTravel;
    progress = v - static_cast<float>(static_cast<int>(v));
    a->GotoAndStopByProgress(0, progress);
}
