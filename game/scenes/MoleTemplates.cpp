#include "game/scenes/MoleTemplates.h"

#include <functional>
#include <string>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/art/HazardArt.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Plasma.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/TemplateParts.h"

using engine::GameObject;
using engine::Vector2;
using game::scenes::LoadAnim;
using game::scenes::Picture;

namespace {

engine::BoxCollider2D* Box(GameObject& o, Vector2 size, Vector2 offset, bool trigger) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    box->SetTrigger(trigger);
    return box;
}

// Sorting orders against the ground (0), its litter (1) and grass (6): the mole's body goes behind
// the ground when it hides; projectiles pass in front of the grass.
constexpr int kMoundOrder = -3, kMoleOrder = -1, kHoleOrder = 2, kStonesOrder = 3;
constexpr int kProjectileOrder = 8;

// A sound that the effect library may not hold yet; absent, it stays silent.
constexpr const char* kShotClip = "mole_shot";

// A straight flyer: kinematic, so that its trigger meets the worm's pose colliders.
void Flyer(GameObject& p) {
    p.AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    Box(p, MoleTemplates::kProjectileSize, {0, 0}, true);
}

void BulletProjectile(GameObject& p) {
    Flyer(p);
    p.AddComponent<engine::SpriteRenderer>()->SetSprite("bullet");
    p.GetComponent<engine::SpriteRenderer>()->sortingOrder = kProjectileOrder;
    p.AddComponent<Bullet>();
}

void PlasmaProjectile(GameObject& p) {
    Flyer(p);
    engine::SpriteRenderer* ball = Picture(p, "Ball", "plasma", kProjectileOrder);
    ball->gameObject()->transform().SetLocalScale({0.6f, 0.6f, 1});  // inside the flight band
    // The ray trails behind the ball (its picture extends right from its left pivot); it only shows.
    engine::SpriteRenderer* ray = Picture(p, "Ray", "plasma_ray_0", kProjectileOrder - 1, {0.1f, 0});
    ray->gameObject()->SetActive(false);
    auto* plasma = p.AddComponent<Plasma>();
    plasma->ray = ray;
    for (int f = 0; f < game::art::HazardArt::kRayFrames; ++f)
        plasma->sprites.push_back(engine::SpriteSource::Main().Find("plasma_ray_" + std::to_string(f)));
}

void BoneProjectile(GameObject& p) {
    // Dynamic: its solid box meets the ground (and then goes), its trigger the worm.
    auto* body = p.AddComponent<engine::Rigidbody2D>();
    body->SetMass(0.2f);
    Box(p, {0.5f, 0.2f}, {0, 0}, false);
    Box(p, {0.56f, 0.26f}, {0, 0}, true);
    p.AddComponent<engine::SpriteRenderer>()->SetSprite("bone");
    p.GetComponent<engine::SpriteRenderer>()->sortingOrder = kProjectileOrder;
    p.AddComponent<Bone>();
}

void BuildMole(GameObject& root, const std::function<void(GameObject&)>& projectile, bool canStayUnbended) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    Picture(root, "Mound", "mole_mound", kMoundOrder);
    Picture(root, "Hole", "mole_hole", kHoleOrder);
    GameObject* stones = Picture(root, MoleTemplates::kStones, "mole_stones", kStonesOrder)->gameObject();
    stones->SetActive(false);

    GameObject* mole = GameObject::Create(MoleTemplates::kMole, &root);
    Box(*mole, MoleTemplates::kMoleSize, {0, MoleTemplates::kMoleSize.y / 2}, true);
    engine::SpriteRenderer* body = Picture(*mole, "Body", "mole", kMoleOrder);
    Picture(*body->gameObject(), "Gun", "mole_gun", kMoleOrder, {-0.35f, 0.55f});
    auto* armature = mole->AddComponent<engine::Armature>();
    armature->SetData(LoadAnim("mole.json", true));

    // The muzzle sits on the unanimated mole, so every shot starts at the same height.
    GameObject* shot = GameObject::Create(MoleTemplates::kProjectile, mole);
    shot->transform().SetLocalPosition({MoleTemplates::kMuzzleX, MoleTemplates::kFlightHeight, 0});
    projectile(*shot);
    shot->SetActive(false);

    auto* m = mole->AddComponent<Mole0>();
    m->bulletPrefab = shot;
    m->stones = stones;
    m->sfx = engine::AudioClipLibrary::Main().Find(kShotClip);
    m->canStayUnbended = canStayUnbended;
    m->dangerZone = 3 * Mole0::bulletWidth;
}

}  // namespace

void MoleTemplates::Register() {
    engine::Resources::Register(kRegularMole, [](GameObject& root) { BuildMole(root, BulletProjectile, true); });
    engine::Resources::Register(kBoneMole, [](GameObject& root) { BuildMole(root, BoneProjectile, false); });
    engine::Resources::Register(kEnergoMole, [](GameObject& root) { BuildMole(root, PlasmaProjectile, true); });
}
