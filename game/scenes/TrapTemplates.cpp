/*
 * Builds the four hazard templates out of child objects, sprites, colliders and one behaviour
 * component each. Register loads the armature data once and hands it to builder functions, which
 * the resource registry keeps and runs on an empty root object. A builder places its parts
 * relative to that root, with y = 0 as the ground surface, and only afterwards is the root lifted
 * to the level's ground height. Part names matter, because the animations find the parts they move
 * by name.
 */
#include "game/scenes/TrapTemplates.h"

#include "game/scenes/GameScene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/art/HazardArt.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Cargo.h"
#include "game/obstacles/Conveyor.h"
#include "game/obstacles/Crane.h"
#include "game/obstacles/Spikes.h"

namespace {

using AnimationData = std::shared_ptr<const engine::AnimationSet>;

// Sorting orders around the worm's 10: floor parts under it, overhead parts and cargo over it.
constexpr int kFloorOrder = 5;
// Sunk spikes wait below the ground line: the ground tiles (order 0) must hide them.
constexpr int kUnderGroundOrder = -1;
// Must stay above 11, the order of the worm's shield picture. The axe uses 12 to 14: handle,
// blade, mount.
constexpr int kOverheadOrder = 12;

// A null sprite gives an empty object that serves as a joint, holder or collider carrier; the
// order is then ignored. The position is local to the parent, so a part follows whatever its
// parent does.
engine::GameObject* Part(engine::GameObject& parent, const char* name, engine::Vector2 at, const char* sprite, int order) {
    engine::GameObject* o = engine::GameObject::Create(name, &parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    if (sprite) {
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(engine::SpriteSource::Main().Find(sprite));
        r->sortingOrder = order;
    }
    return o;
}

// Moving parts carry their triggers on a kinematic body, so they meet the worm's colliders.
void KinematicBody(engine::GameObject& o) { o.AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic); }

void BuildSpikes(engine::GameObject& root, const AnimationData& data) {
    KinematicBody(root);
    root.AddComponent<engine::Armature>()->SetData(data);
    auto* spikes = root.AddComponent<Spikes>();
    spikes->dangerZone = TrapTemplates::kSpikesWidth;
    // Down: the spikes sit 0.6 under the ground, their trigger's top 0.125 below it.
    engine::GameObject* spike = Part(root, TrapTemplates::kSpike, {0, -0.6f}, "spikes", kUnderGroundOrder);
    auto* trigger = spike->AddComponent<engine::BoxCollider2D>();
    trigger->SetTrigger(true);
    // The box reaches from 0.025 to 0.475 above the spike's own origin (0.25 plus or minus half of
    // 0.45). With the spike at -0.6 its top is at -0.125, so a lowered trap cannot touch a worm
    // standing on the ground. Change the size, the offset and the resting depth together.
    trigger->SetSize({TrapTemplates::kSpikesWidth, 0.45f});
    trigger->SetOffset({0, 0.25f});
    Part(root, "Base", {0, 0}, "spikes_base", kFloorOrder + 1);
}

// The belt stays in place and only its pictures change, so it has no armature and no body of its
// own; the worm's kinematic body is there for the trigger to meet.
void BuildConveyor(engine::GameObject& root) {
    // The belt's top is flush with the ground; its trigger reaches 0.3 above it, into the worm.
    engine::GameObject* belt = Part(root, TrapTemplates::kBelt, {0, -0.2f}, "conveyor_0", kFloorOrder);
    auto* conveyor = belt->AddComponent<Conveyor>();
    conveyor->onTime = 3;
    conveyor->offTime = 2;
    conveyor->speed = 0.5f;
    // Slightly wider than the 1.9 of the belt's trigger.
    conveyor->dangerZone = 2;
    // Frames go in by number, so the index in the list equals the number in the sprite's name.
    for (int f = 0; f < game::art::HazardArt::kBeltFrames; ++f)
        conveyor->sprites.push_back(engine::SpriteSource::Main().Find("conveyor_" + std::to_string(f)));
    auto* trigger = belt->AddComponent<engine::BoxCollider2D>();
    trigger->SetTrigger(true);
    // In belt coordinates the box runs from 0 to 0.5; the belt's own -0.2 turns that into -0.2 to
    // 0.3 around the ground line.
    trigger->SetSize({TrapTemplates::kBeltWidth, 0.5f});
    trigger->SetOffset({0, 0.25f});
}

// Handle, Blade and Edge are nested, so turning the handle about its pivot carries the picture and
// the deadly outline along. The mount hangs on the root instead and stays still.
void BuildAxe(engine::GameObject& root, const AnimationData& data) {
    KinematicBody(root);
    auto* armature = root.AddComponent<engine::Armature>();
    armature->SetData(data);
    auto* axe = root.AddComponent<Axe>();
    axe->dangerZone = TrapTemplates::kAxeZone;
    axe->canStayUnbended = true;
    const float h = TrapTemplates::kAxePivotHeight;
    engine::GameObject* handle = Part(root, TrapTemplates::kHandle, {0, h}, "axe_handle", kOverheadOrder);
    Part(root, "Mount", {0, h}, "axe_mount", kOverheadOrder + 2);
    // The blade's top overlaps the handle's end; its outline is the double crescent's hexagon.
    engine::GameObject* blade = Part(*handle, "Blade", {0, -2.85f}, "axe_blade", kOverheadOrder + 1);
    // Hanging straight down, the lowest point is 4.63 - 2.85 - 0.65 - 0.55 = 0.58 above the
    // ground, which is kAxeClearance. The straight worm is 0.5 high and passes under it, the bent
    // one is 0.7 high and does not. Moving any of these parts changes that margin.
    engine::GameObject* edge = Part(*blade, TrapTemplates::kEdge, {0, -0.65f}, nullptr, 0);
    auto* outline = edge->AddComponent<engine::PolygonCollider2D>();
    outline->SetTrigger(true);
    outline->SetPoints({{-0.14f, 0.55f}, {-0.79f, 0}, {-0.14f, -0.55f}, {0.14f, -0.55f}, {0.79f, 0}, {0.14f, 0.55f}});
    edge->SetActive(false);  // the swing turns it on in its killing windows only
}

struct CargoKind {
    const char* name;
    const char* sprite;
    engine::Vector2 size;  // solid outline inside the picture's ink
};

// One cargo template is made per row, in this order. The widest outline is 1.02, which fits in the
// crane's danger zone of 1.1; a wider cargo needs a wider zone.
constexpr CargoKind kCargoKinds[] = {
    {"Crate", "cargo_crate", {0.92f, 0.92f}}, {"Barrel", "cargo_barrel", {0.72f, 0.96f}},
    {"Safe", "cargo_safe", {0.92f, 0.92f}},   {"Anvil", "cargo_anvil", {1.0f, 0.7f}},
    {"Tires", "cargo_tires", {0.92f, 0.84f}}, {"Bricks", "cargo_bricks", {1.02f, 0.7f}},
};

void BuildCrane(engine::GameObject& root, const AnimationData& data) {
    root.AddComponent<engine::Armature>()->SetData(data);
    auto* crane = root.AddComponent<Crane>();
    crane->dangerZone = TrapTemplates::kCraneZone;
    // Computed from the component's current values, so any change to the frequency has to come
    // before this line.
    crane->timeToActivate = crane->frequency + crane->unmountTime();
    Part(root, "Tower", {-5.7f, 0}, "crane_tower", kFloorOrder);
    Part(root, "Arm", {-6.0f, 4.8f}, "crane_arm", kFloorOrder + 1);  // its pulley is over the origin
    engine::GameObject* hook = Part(root, "Hook", {0, 4.8f}, nullptr, 0);
    // The vertical scale of 1.85 goes with the hook picture's drop of 1.85 below; change both
    // together.
    Part(*hook, "Rope", {0, 0}, "crane_rope", kFloorOrder)->transform().SetLocalScale({1, 1.85f, 1});
    Part(*hook, "HookPicture", {0, -1.85f}, "crane_hook", kFloorOrder + 1);
    // The mount ends up 4.8 - 3.05 = 1.75 above the ground, and it moves with the hook.
    crane->mountPoint = Part(*hook, TrapTemplates::kMount, {0, -3.05f}, nullptr, 0);

    engine::GameObject* holder = Part(root, TrapTemplates::kCargos, {0, 0}, nullptr, 0);
    // The inactive holder keeps the cargos under it out of play, though each one is itself active.
    holder->SetActive(false);
    for (const CargoKind& kind : kCargoKinds) {
        engine::GameObject* o = Part(*holder, kind.name, {0, 0}, kind.sprite, kOverheadOrder);
        auto* body = o->AddComponent<engine::Rigidbody2D>();
        // Gravity does not pull a kinematic body, so a cargo stays where it is put until its body
        // type changes. Its box is solid, unlike the triggers of the other hazards.
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetFreezeRotation(true);
        o->AddComponent<engine::BoxCollider2D>()->SetSize(kind.size);
        crane->cargos.emplace_back(o->AddComponent<Cargo>());
    }
}

}  // namespace

void TrapTemplates::Register(const std::filesystem::path& assetsDir) {
    const std::filesystem::path anim = assetsDir / "anim";
    // All three files are loaded before anything is registered, so an error in one of them leaves
    // no template registered.
    const AnimationData spikes = engine::AnimationLibrary::LoadArmature((anim / "spikes.json").string());
    const AnimationData axe = engine::AnimationLibrary::LoadArmature((anim / "axe.json").string());
    const AnimationData crane = engine::AnimationLibrary::LoadArmature((anim / "crane.json").string());
    // A copy keeps its template's height, so each stands on the level's ground line.
    auto onGround = [](engine::GameObject& root) { root.transform().SetPosition({0, GameScene::kGroundTop, 0}); };
    // The builders capture the shared animation data by value, which keeps it alive after Register
    // returns.
    engine::Resources::Register(kSpikes, [spikes, onGround](engine::GameObject& root) { BuildSpikes(root, spikes); onGround(root); });
    engine::Resources::Register(kConveyor, [onGround](engine::GameObject& root) { BuildConveyor(root); onGround(root); });
    engine::Resources::Register(kAxe, [axe, onGround](engine::GameObject& root) { BuildAxe(root, axe); onGround(root); });
    engine::Resources::Register(kCrane, [crane, onGround](engine::GameObject& root) { BuildCrane(root, crane); onGround(root); });
}
