/*
 * Builds the worm and the debris that replaces it when it breaks. Each pose of the worm is a
 * matching set of sprite, collider child and shield child, and the Worm component holds both sets
 * so that it can switch between them. The template starts straight, with no shield showing.
 * Building the worm loads the debris template, so both must be registered before the first worm is
 * made.
 */
#include "game/scenes/WormTemplates.h"

#include <string>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/art/Skins.h"
#include "game/art/WormArt.h"
#include "game/play/BrokenWorm.h"
#include "game/play/OneShotForce.h"
#include "game/play/Worm.h"

namespace {

constexpr int kWormOrder = WormTemplates::kOrder;  // the shield lies over the worm

std::shared_ptr<const engine::Sprite> SpriteNamed(const std::string& name) { return engine::SpriteSource::Main().Find(name); }

// Each pose has its own child, so a pose changes by switching objects rather than resizing a box.
// Lifting the box by half its height puts its lower edge on the worm's origin: the bent pose
// covers 0 to 0.7.
engine::GameObject* PoseCollider(engine::GameObject& root, const char* name, engine::Vector2 size, bool active) {
    engine::GameObject* o = engine::GameObject::Create(name, &root);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetTrigger(true);
    box->SetSize(size);
    box->SetOffset({0, size.y / 2});
    o->SetActive(active);
    return o;
}

engine::GameObject* ShieldPicture(engine::GameObject& root, const char* name, const std::string& sprite) {
    engine::GameObject* o = engine::GameObject::Create(name, &root);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(SpriteNamed(sprite));
    r->sortingOrder = kWormOrder + 1;
    o->SetActive(false);
    return o;
}

void BuildWorm(engine::GameObject& root) {
    // Uses the first skin as the default look, so the skin list must not be empty.
    const game::art::SkinInfo& look = game::art::Skins::List().front();
    auto* renderer = root.AddComponent<engine::SpriteRenderer>();
    renderer->sortingOrder = kWormOrder;
    // Kinematic, so the pose colliders follow the worm's moves and meet every hazard's trigger.
    root.AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);

    auto* worm = root.AddComponent<Worm>();
    worm->unbent = SpriteNamed(look.unbent);
    worm->bent = SpriteNamed(look.bent);
    worm->unbentCollider = PoseCollider(root, WormTemplates::kUnbentCollider, WormTemplates::kUnbentSize, true);
    worm->bentCollider = PoseCollider(root, WormTemplates::kBentCollider, WormTemplates::kBentSize, false);
    worm->unbentShield = ShieldPicture(root, WormTemplates::kUnbentShield, "worm_shield_unbent");
    worm->bentShield = ShieldPicture(root, WormTemplates::kBentShield, "worm_shield_bent");
    worm->sfxUp = engine::AudioClipLibrary::Main().Find("step_up");
    worm->sfxDown = engine::AudioClipLibrary::Main().Find("step_down");
    worm->brokenWormPrefab = engine::Resources::Load(WormTemplates::kBrokenWorm);
    // Has to agree with the collider that starts active, which is the straight one.
    renderer->SetSprite(worm->unbent);
}

// One half of the body, thrown up and away from the other.
void Piece(engine::GameObject& root, const char* name, float side, const std::string& sprite) {
    engine::GameObject* o = engine::GameObject::Create(name, &root);
    // With side -1 or 1 and a box 0.7 wide, the halves cover -0.75 to -0.05 and 0.05 to 0.75.
    // Together they fill the straight worm's 1.5 and do not overlap, so they do not push each
    // other apart at the start.
    o->transform().SetLocalPosition({0.4f * side, 0.25f, 0});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(SpriteNamed(sprite));
    r->sortingOrder = kWormOrder;
    auto* body = o->AddComponent<engine::Rigidbody2D>();
    // The launch speed depends on this mass: 15 * 0.02 / 0.1 gives the 3 units/s sideways. A new
    // mass needs a new force.
    body->SetMass(0.1f);
    o->AddComponent<engine::BoxCollider2D>()->SetSize({0.7f, 0.36f});
    auto* push = o->AddComponent<OneShotForce>();
    push->rb = body;
    push->force = {15.0f * side, 25.0f};  // about 3 units/s sideways, 5 up, after one 0.02 s step
    // The sign follows the side, so the halves spin in opposite directions.
    push->torque = -0.5f * side;
}

void BuildBrokenWorm(engine::GameObject& root) {
    const game::art::SkinInfo& look = game::art::Skins::List().front();
    engine::GameObject* blood = engine::GameObject::Create("Blood", &root);
    auto* splash = blood->AddComponent<engine::SpriteRenderer>();
    // One below the halves, so the splash stays behind them.
    splash->sortingOrder = kWormOrder - 1;
    auto* debris = root.AddComponent<BrokenWorm>();
    debris->blood = splash;
    // The frames must be loaded before the first one is shown below, and there has to be at least
    // one.
    for (int f = 0; f < game::art::WormArt::kBloodFrames; ++f) debris->sprites.push_back(SpriteNamed("worm_blood_" + std::to_string(f)));
    splash->SetSprite(debris->sprites.front());
    Piece(root, "Rear", -1, look.half);
    Piece(root, "Front", 1, look.half);
}

}  // namespace

void WormTemplates::Register() {
    engine::Resources::Register(kBrokenWorm, BuildBrokenWorm);
    engine::Resources::Register(kWorm, BuildWorm);
}
