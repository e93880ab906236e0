#pragma once
// One engine's physics: the Box2D world for solid colliders, the overlap pass for triggers, and the
// contacts gathered during a step and delivered after it. It lives as a component on a hidden
// object in the engine's template holder, so it is made with the first body or collider of an
// engine and goes with that engine.
//
// FixedStep: bodies and colliders enabled since the last step are built; transforms that moved
// (code, animation) are pushed into their bodies and parts; Box2D steps once; moving bodies write
// their pose back; the overlap pass runs; then the gathered contacts are delivered in the order
// they arose, exits raised between steps (a collider deactivated or destroyed while inside) first.
// Delivery rules: an enter is delivered only while its pair still overlaps, so one whose collider
// was deactivated or destroyed earlier in the same delivery is dropped (a worm touching two blades
// in one step dies once); an exit is delivered only after its enter; and the exits of a destroyed
// collider are delivered as it goes, while the other side can still be told which collider left.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerOverlaps.h"

namespace engine {

class PhysicsWorld final : public Component,
                           public EngineSystem,
                           public TransformListener,
                           public TriggerOverlaps::Listener,
                           public b2ContactListener,
                           public b2ContactFilter {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(Engine& engine);  // made on first use
    static PhysicsWorld* Find();              // the current engine's, if it has one

    Vector2 gravity() const;
    void SetGravity(Vector2 g);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const;

    void FixedStep(float dt) override;

    // Called by the components.
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void BodyTypeChanged(Rigidbody2D& rb);
    void BodyMassChanged(Rigidbody2D& rb);
    void SyncPose(Rigidbody2D& rb);  // before Box2D moves a body that lagged its transform
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c, bool destroying);
    void ColliderChanged(Collider2D& c);

    b2World& box2d() { return world_; }

private:
    enum class Kind : uint8_t { TriggerEnter, TriggerExit, Collision };
    struct Event {
        Kind kind;
        Ref<Collider2D> a, b;
        Ref<GameObject> ownerA, ownerB;  // the bodies' objects, when not the colliders' own
        uint64_t key;
        Vector2 point, velocityA, velocityB;
        bool done = false;
    };
    struct PairState {
        int overlaps = 0;  // trigger part pairs overlapping
        int touches = 0;   // solid fixture pairs touching
        bool reported = false;  // enter delivered, exit not yet
    };
    struct Watched {
        Transform* transform = nullptr;  // nullptr: a free record
        Rigidbody2D* body = nullptr;
        // Its colliders in the order they were built: nearly always one, kept without an allocation.
        Collider2D* collider = nullptr;
        std::vector<Collider2D*> more;
        bool empty() const { return !body && !collider; }
    };
    struct Pose {
        b2Transform xf;
        Vector2 scale;
    };

    // Box2D callbacks: they only record.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    // Overlap pass callbacks.
    bool ShouldPair(const Collider2D& a, const Collider2D& b) const override;
    int LayerOf(const Collider2D& c) const override { return c.gameObject()->layer & 31; }
    uint32_t LayersMet(int layer) const override { return layerMask_[layer & 31]; }
    void OverlapChanged(Collider2D& a, Collider2D& b, bool begin) override;
    void OnTransformChanged(Transform& t) override;

    static Pose PoseOf(const Transform& t);
    static uint64_t KeyOf(const Collider2D& a, const Collider2D& b);
    int32_t RecordOf(const Transform& t) const;  // -1: not watched by this world
    void Watch(Transform& t, Rigidbody2D* body, Collider2D* collider, bool on);
    void BuildBody(Rigidbody2D& rb);
    void BuildCollider(Collider2D& c);
    static void PrefetchPending(const std::vector<Ref<Collider2D>>& pending, size_t i);
    void ClearCollider(Collider2D& c);
    void MakeFixtures(Collider2D& c, const std::vector<ColliderShape>& shapes);
    void DropFixtures(Collider2D& c);
    void UpdateMass(Rigidbody2D& rb);
    void Reattach(GameObject& root);
    bool AnyBodyMoves() const;
    void PushMoved();
    void PushBody(Rigidbody2D& rb);
    bool PushCollider(Collider2D& c);  // false: its outline must be remade
    Rigidbody2D* NearestBody(Collider2D& c);
    void WriteBack();
    void Deliver();
    void DeliverFor(Collider2D& c);
    void Dispatch(Event& e);
    void Send(Collider2D& self, Collider2D& other, const Event& e, bool sideA);
    void Count(Collider2D& a, Collider2D& b, bool trigger, int delta, const Vector2* point, const Vector2* va,
               const Vector2* vb);

    b2World world_;
    // Colliders without a body live on static ground bodies of at most kGroundChunk fixtures each:
    // Box2D finds a fixture to destroy by walking its body's list, and a level is unloaded whole.
    static constexpr int kGroundChunk = 128;
    struct Ground {
        b2Body* body;
        int fixtures;
    };
    std::vector<Ground> ground_;
    std::unordered_map<const b2Body*, size_t> groundIndex_;  // where each chunk is in ground_
    b2Body* GroundWithRoom();
    TriggerOverlaps overlaps_;
    Engine* engine_;
    int listenerBit_ = -1;
    uint32_t layerMask_[32];
    uint32_t nextSerial_ = 1;
    bool building_ = false;        // transform notices during a build are ignored
    Transform* writingBack_ = nullptr;

    std::vector<Ref<Rigidbody2D>> pendingBodies_, buildingBodies_;
    std::vector<Ref<Collider2D>> pendingColliders_, buildingColliders_;
    std::vector<Rigidbody2D*> movers_;  // built bodies that Box2D may move (not static)
    bool boxChanged_ = false;  // Box2D fixtures were made, moved or refiltered since its last step
    std::vector<Rigidbody2D*> massDirty_;
    // Records of watched transforms, found through Transform::record; moved ones are listed by
    // record index, so a transform destroyed before the step is never touched.
    std::vector<Watched> watched_;
    std::vector<int32_t> freeWatched_;
    std::vector<int32_t> moved_;
    std::vector<int32_t> pushing_;
    std::vector<Collider2D*> remake_;
    std::vector<ColliderShape> shapes_;  // BuildCollider's, kept for its capacity
    std::pmr::unsynchronized_pool_resource pairNodes_;  // contact pairs come and go: nodes are recycled
    std::pmr::unordered_map<uint64_t, PairState> pairs_{&pairNodes_};
    std::vector<Event> events_;
    std::vector<Ref<Component>> targets_;  // Send's, a stack over nested deliveries
    size_t delivering_ = 0;  // nesting depth of Deliver
};

}  // namespace engine
