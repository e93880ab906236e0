/*
 * Holds one builder function per prop and registers each under its template path. A builder
 * receives an empty root, sets its height from the ground top and adds the pictures, physics,
 * animation and behaviour the prop needs. The x of 0 is a placeholder for whoever places the copy.
 * The sorting constants are shared so that the props stay behind the grass while the rock rolls in
 * front of it.
 */
#include "game/scenes/RockAndPropTemplates.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/obstacles/Cyber.h"
#include "game/obstacles/Rock.h"
#include "game/obstacles/Stego.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/TemplateParts.h"

using engine::GameObject;
using game::scenes::LoadAnim;
using game::scenes::Picture;

namespace {

// Sorting orders against the ground (0), its litter (1) and grass (6): the rock passes in front
// of the grass.
constexpr int kPropOrder = 2, kRockOrder = 7;

// A sound that the effect library may not hold yet; absent, it stays silent.
constexpr const char* kBangClip = "stego_bang";

void BuildRock(GameObject& root) {
    // The root is the boulder's centre, so it is raised by one radius to rest on the ground; the
    // collider below uses the same radius and touches at the same point.
    root.transform().SetPosition({0, GameScene::kGroundTop + Rock::radius, 0});
    auto* r = root.AddComponent<engine::SpriteRenderer>();
    r->SetSprite("rock");
    r->sortingOrder = kRockOrder;
    auto* body = root.AddComponent<engine::Rigidbody2D>();
    body->SetMass(20);  // heavy enough that nothing it meets slows it
    auto* circle = root.AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(Rock::radius);
    // This component is what RaceTemplates::RegisterBlock searches for, so a template that
    // contains it cannot go into a race block.
    auto* rock = root.AddComponent<Rock>();
    // Twice the radius is one full boulder width.
    rock->dangerZone = 2 * Rock::radius;
}

void BuildCyber(GameObject& root) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    Picture(root, "Body", "cyber_body", kPropOrder);
    Picture(root, "Head", "cyber_head", kPropOrder, {0, 1.55f});
    // One order higher than body and head, so the arm is drawn over them.
    Picture(root, "Arm", "cyber_arm", kPropOrder + 1, {0.55f, 1.35f});
    root.AddComponent<engine::Armature>()->SetData(LoadAnim("cyber.json", true));
    root.AddComponent<Cyber>();
}

void BuildStego(GameObject& root) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    auto* r = root.AddComponent<engine::SpriteRenderer>();
    r->SetSprite("stego");
    r->sortingOrder = kPropOrder;
    // Starts inactive, so the bang stays hidden until something switches it on.
    Picture(root, "Bang", "stego_bang", kPropOrder + 1, {-1.3f, 1.7f})->gameObject()->SetActive(false);
    auto* animator = root.AddComponent<engine::Animator>();
    animator->SetData(LoadAnim("stego.json", false));
    auto* sound = root.AddComponent<engine::AudioSource>();
    sound->SetClip(engine::AudioClipLibrary::Main().Find(kBangClip));
    auto* stego = root.AddComponent<Stego>();
    stego->anim = animator;
    stego->sound = sound;
    stego->deleteall = false;
}

}  // namespace

void RockAndPropTemplates::Register() {
    engine::Resources::Register(kRock, BuildRock);
    engine::Resources::Register(kCyber, BuildCyber);
    engine::Resources::Register(kStego, BuildStego);
}
