/*
 * Registers builders for the mole, rock, cyber and stego hazards, each of which fills a root
 * object with pictures, physics, animation and a behaviour component. The three moles share one
 * builder and differ in the function that builds their projectile and in one flag. A mole's
 * projectile is built as an inactive child and handed to its behaviour as the prefab for shots.
 * Pictures, animations and sounds are looked up while a builder runs, so the libraries have to be
 * filled before that.
 */
#include "game/scenes/HazardTemplates2.h"

#include <functional>
#include <string>

#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/art/HazardArt.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Cyber.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Plasma.h"
#include "game/obstacles/Rock.h"
#include "game/obstacles/Stego.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

using engine::GameObject;
using engine::Vector2;

namespace {

// Sorting orders against the ground (0), its litter (1) and grass (6): the mole's body goes behind
// the ground when it hides; projectiles and the rock pass in front of the grass.
constexpr int kMoundOrder = -3, kMoleOrder = -1, kHoleOrder = 2, kStonesOrder = 3, kPropOrder = 2;
constexpr int kProjectileOrder = 8, kRockOrder = 7;

// Sounds that the effect library may not hold yet; absent ones stay silent.
constexpr const char* kShotClip = "mole_shot";
constexpr const char* kBangClip = "stego_bang";

// An animation file that does not load leaves the piece standing still, with one log line.
std::shared_ptr<const engine::AnimationSet> LoadAnim(const std::string& file, bool armature) {
    // The flag picks the loader, since armature and animator files are read by different
    // functions. Only file errors are caught; the null returned then goes on to SetData like any
    // other result.
    const std::string path = (AssetsFolder() / "anim" / file).string();
    try {
        return armature ? engine::AnimationLibrary::LoadArmature(path) : engine::AnimationLibrary::LoadAnimator(path);
    } catch (const engine::AnimationFileError& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

// Adds a child object with a sprite at a local offset. The sorting order is absolute and not
// relative to the parent, so nested pieces need their own value.
engine::SpriteRenderer* Picture(GameObject& parent, const char* name, const char* sprite, int order, Vector2 at = {}) {
    GameObject* o = GameObject::Create(name, &parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    return r;
}

// Each call adds a further collider, so an object can carry a solid box and a trigger at once, as
// the bone does.
engine::BoxCollider2D* Box(GameObject& o, Vector2 size, Vector2 offset, bool trigger) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    box->SetTrigger(trigger);
    return box;
}

// A straight flyer: kinematic, so that its trigger meets the worm's pose colliders.
void Flyer(GameObject& p) {
    // A kinematic body is not moved by gravity or by contacts, so the flight stays level.
    p.AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    Box(p, HazardTemplates2::kProjectileSize, {0, 0}, true);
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
    // The scale is set on the ball's own child object, so the trigger box on the projectile keeps
    // its full size.
    ball->gameObject()->transform().SetLocalScale({0.6f, 0.6f, 1});  // inside the flight band
    // The ray trails behind the ball (its picture extends right from its left pivot); it only shows.
    engine::SpriteRenderer* ray = Picture(p, "Ray", "plasma_ray_0", kProjectileOrder - 1, {0.1f, 0});
    ray->gameObject()->SetActive(false);
    auto* plasma = p.AddComponent<Plasma>();
    plasma->ray = ray;
    // Frames are stored in number order from 0 to kRayFrames - 1, and the hidden ray already
    // carries frame 0.
    for (int f = 0; f < game::art::HazardArt::kRayFrames; ++f)
        plasma->sprites.push_back(engine::SpriteSource::Main().Find("plasma_ray_" + std::to_string(f)));
}

void BoneProjectile(GameObject& p) {
    // Dynamic: its solid box meets the ground (and then goes), its trigger the worm.
    auto* body = p.AddComponent<engine::Rigidbody2D>();
    body->SetMass(0.2f);
    // The trigger is larger by 0.06 in both directions, 0.03 on each side, so it overlaps the worm
    // slightly before the solid box could touch it.
    Box(p, {0.5f, 0.2f}, {0, 0}, false);
    Box(p, {0.56f, 0.26f}, {0, 0}, true);
    p.AddComponent<engine::SpriteRenderer>()->SetSprite("bone");
    p.GetComponent<engine::SpriteRenderer>()->sortingOrder = kProjectileOrder;
    p.AddComponent<Bone>();
}

// The root stays on the ground line and holds the fixed mound, hole and stones; the mole is a
// child with its own trigger, armature and shot. The flag is passed straight to the behaviour.
void BuildMole(GameObject& root, const std::function<void(GameObject&)>& projectile, bool canStayUnbended) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    Picture(root, "Mound", "mole_mound", kMoundOrder);
    Picture(root, "Hole", "mole_hole", kHoleOrder);
    GameObject* stones = Picture(root, HazardTemplates2::kStones, "mole_stones", kStonesOrder)->gameObject();
    stones->SetActive(false);

    GameObject* mole = GameObject::Create(HazardTemplates2::kMole, &root);
    // Lifting the box by half its height puts its lower edge at the mole's origin, so it stands on
    // the ground line.
    Box(*mole, HazardTemplates2::kMoleSize, {0, HazardTemplates2::kMoleSize.y / 2}, true);
    engine::SpriteRenderer* body = Picture(*mole, "Body", "mole", kMoleOrder);
    // The gun is a child of the body picture and therefore follows each movement the animation
    // gives the body.
    Picture(*body->gameObject(), "Gun", "mole_gun", kMoleOrder, {-0.35f, 0.55f});
    auto* armature = mole->AddComponent<engine::Armature>();
    armature->SetData(LoadAnim("mole.json", true));

    // The muzzle sits on the unanimated mole, so every shot starts at the same height.
    GameObject* shot = GameObject::Create(HazardTemplates2::kProjectile, mole);
    shot->transform().SetLocalPosition({HazardTemplates2::kMuzzleX, HazardTemplates2::kFlightHeight, 0});
    projectile(*shot);
    // Switched off after it is built, so the pattern itself neither flies nor hits; the behaviour
    // gets it as its bulletPrefab.
    shot->SetActive(false);

    auto* m = mole->AddComponent<Mole0>();
    m->bulletPrefab = shot;
    m->stones = stones;
    m->sfx = engine::AudioClipLibrary::Main().Find(kShotClip);
    m->canStayUnbended = canStayUnbended;
    // The zone follows the bullet's width, so changing that constant changes the distance with it.
    m->dangerZone = 3 * Mole0::bulletWidth;
}

void BuildRock(GameObject& root) {
    // The centre lies one radius above the ground, so the circle just touches it and the rock
    // neither drops nor starts inside the ground.
    root.transform().SetPosition({0, GameScene::kGroundTop + Rock::radius, 0});
    auto* r = root.AddComponent<engine::SpriteRenderer>();
    r->SetSprite("rock");
    r->sortingOrder = kRockOrder;
    auto* body = root.AddComponent<engine::Rigidbody2D>();
    body->SetMass(20);  // heavy enough that nothing it meets slows it
    auto* circle = root.AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(Rock::radius);
    auto* rock = root.AddComponent<Rock>();
    rock->dangerZone = 2 * Rock::radius;
}

// The three pictures are separate children so that the armature can move them one by one. The arm
// is one order higher and passes in front of the body and head. No collider is added here.
void BuildCyber(GameObject& root) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    Picture(root, "Body", "cyber_body", kPropOrder);
    Picture(root, "Head", "cyber_head", kPropOrder, {0, 1.55f});
    Picture(root, "Arm", "cyber_arm", kPropOrder + 1, {0.55f, 1.35f});
    root.AddComponent<engine::Armature>()->SetData(LoadAnim("cyber.json", true));
    root.AddComponent<Cyber>();
}

// One picture moved by an Animator, unlike the mole and cyber with their armatures, which is why
// LoadAnim gets false here. The bang is a hidden child drawn one order in front.
void BuildStego(GameObject& root) {
    root.transform().SetPosition({0, GameScene::kGroundTop, 0});
    auto* r = root.AddComponent<engine::SpriteRenderer>();
    r->SetSprite("stego");
    r->sortingOrder = kPropOrder;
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

// The lambdas fix the projectile and the flag for each kind of mole: bullet and plasma moles get
// true, the bone mole false. The other builders already have the expected signature and are passed
// directly.
void HazardTemplates2::Register() {
    engine::Resources::Register(kRegularMole, [](GameObject& root) { BuildMole(root, BulletProjectile, true); });
    engine::Resources::Register(kBoneMole, [](GameObject& root) { BuildMole(root, BoneProjectile, false); });
    engine::Resources::Register(kEnergoMole, [](GameObject& root) { BuildMole(root, PlasmaProjectile, true); });
    engine::Resources::Register(kRock, BuildRock);
    engine::Resources::Register(kCyber, BuildCyber);
    engine::Resources::Register(kStego, BuildStego);
}
