#include "game/scenes/BoosterTemplates.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/EndTank.h"
#include "game/play/Tank.h"

namespace {

// The tank picture is 2.8 x 1.5 units standing on its bottom edge.
constexpr engine::Vector2 kTankSize{2.8f, 1.5f};
// Tall enough that the tank meets the marker whatever the ground height.
constexpr engine::Vector2 kMarkerSize{0.5f, 40.0f};

void BuildTank(engine::GameObject& root) {
    root.AddComponent<engine::SpriteRenderer>()->SetSprite("tank");
    // Moved by its transform; kinematic so that it meets the static end marker.
    root.AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto* box = root.AddComponent<engine::BoxCollider2D>();
    box->SetSize(kTankSize);
    box->SetOffset({0, kTankSize.y / 2});
    box->SetTrigger(true);  // pushes nothing; hazards it touches look for a worm and find none
    root.AddComponent<Tank>();
    root.SetActive(false);
}

void BuildEndTank(engine::GameObject& root) {
    auto* box = root.AddComponent<engine::BoxCollider2D>();
    box->SetSize(kMarkerSize);
    box->SetTrigger(true);
    root.AddComponent<EndTank>();
}

}  // namespace

void BoosterTemplates::Register() {
    engine::Resources::Register(kTank, BuildTank);
    engine::Resources::Register(kEndTank, BuildEndTank);
}
