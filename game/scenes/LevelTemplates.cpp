/*
 * Registers builders for the sky and for one cloud strip per zone, and hangs copies of them under
 * a camera. Register has to run before Dress, because Dress loads by the same path strings and
 * skips a piece whose load gives null. The builders leave the camera pointers alone; Dress sets
 * them on each copy, so no scene's camera is written into the shared templates.
 */
#include "game/scenes/LevelTemplates.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/BGFitter.h"
#include "game/level/Clouds.h"

using engine::GameObject;
using engine::SpriteRenderer;

namespace {

// One group: a cloud sprite per piece, spread along the strip, drifting at its own speed.
void CloudGroup(GameObject& root, const std::string& zone, float y, float speed, int first) {
    GameObject* group = GameObject::Create("Group", &root);
    group->transform().SetLocalPosition({0, y, 10});
    for (int i = 0; i < 3; ++i) {
        GameObject* piece = GameObject::Create("Cloud", group);
        // The pieces stand at x 0, 9 and 18, and i % 2 lifts the middle one by 0.6.
        piece->transform().SetLocalPosition({static_cast<float>(i) * 9.0f, static_cast<float>(i % 2) * 0.6f, 0});
        auto* r = piece->AddComponent<SpriteRenderer>();
        // Alternates two pictures per zone: first = 0 gives 0, 1, 0 and first = 1 gives 1, 0, 1.
        r->SetSprite("clouds_" + zone + "_" + std::to_string((first + i) % 2));
        r->sortingOrder = LevelTemplates::kCloudsOrder;
    }
    group->AddComponent<Clouds>()->speed = speed;
}

}  // namespace

void LevelTemplates::Register() {
    engine::Resources::Register("Level/Sky", [](GameObject& root) {
        root.transform().SetLocalPosition({0, 0, 20});
        auto* back = root.AddComponent<SpriteRenderer>();
        back->sortingOrder = kSkyOrder;
        auto* fitter = root.AddComponent<BGFitter>();
        fitter->back = back;
    });
    for (const char* zone : kZones) {
        engine::Resources::Register(std::string("Level/Clouds_") + zone, [z = std::string(zone)](GameObject& root) {
            CloudGroup(root, z, 3.0f, 0.4f, 0);
            CloudGroup(root, z, 1.6f, 0.7f, 1);
        });
    }
}

void LevelTemplates::Dress(engine::Camera& camera, int zone) {
    GameObject* cameraObject = camera.gameObject();
    engine::Transform* parent = &cameraObject->transform();
    const int z = std::clamp(zone, 0, static_cast<int>(std::size(kZones)) - 1);
    if (GameObject* sky = engine::Resources::Load("Level/Sky")) {
        GameObject* copy = engine::Instantiate(*sky, parent);
        copy->GetComponent<BGFitter>()->cam = &camera;
    }
    if (GameObject* clouds = engine::Resources::Load(std::string("Level/Clouds_") + kZones[z])) {
        GameObject* copy = engine::Instantiate(*clouds, parent);
        // Each group carries its own Clouds, so a strip has two of them below its root.
        for (Clouds* c : copy->GetComponentsInChildren<Clouds>(true)) c->cam = &camera;
    }
}
