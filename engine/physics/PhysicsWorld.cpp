#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"

namespace engine {
namespace {

struct Registration {
    Engine* engine;
    PhysicsWorld* world;
};
std::vector<Registration>& Registry() {
    static std::vector<Registration> worlds;
    return worlds;
}

constexpr float kFriction = 0.4f;  // no bounce
constexpr float kPoseTolerance = 1e-5f;

bool SameXf(const b2Transform& a, const b2Transform& b) {
    return std::fabs(a.p.x - b.p.x) <= kPoseTolerance && std::fabs(a.p.y - b.p.y) <= kPoseTolerance &&
           std::fabs(a.q.s - b.q.s) <= kPoseTolerance && std::fabs(a.q.c - b.q.c) <= kPoseTolerance;
}

Collider2D& ColliderOf(b2Fixture* f) { return *reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

}  // namespace

// ---- lifetime -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0, -9.81f)), overlaps_(*this), engine_(&Engine::Current()) {
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    std::fill(std::begin(layerMask_), std::end(layerMask_), ~0u);
    listenerBit_ = Transform::RegisterListener(this);
    engine_->AddSystem(this);
    Registry().push_back({engine_, this});
}

// Bodies and colliders that outlive the world (survivors torn down after it) see that their world
// is gone and leave the Box2D objects to the b2World destructor.
PhysicsWorld::~PhysicsWorld() {
    engine_->RemoveSystem(this);
    Transform::UnregisterListener(listenerBit_);
    std::erase_if(Registry(), [this](const Registration& r) { return r.world == this; });
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    for (const Registration& r : Registry())
        if (r.engine == &engine) return *r.world;
    // A hidden object in the template holder: never active, never found, destroyed with the engine.
    GameObject* holder = engine.CreateTemplate("Physics2D");
    return *holder->AddComponent<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
    if (!Engine::HasCurrent()) return nullptr;
    Engine* e = &Engine::Current();
    for (const Registration& r : Registry())
        if (r.engine == e) return r.world;
    return nullptr;
}

// ---- settings -------------------------------------------------------------------------------

Vector2 PhysicsWorld::gravity() const {
    const b2Vec2 g = world_.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 g) { world_.SetGravity(b2Vec2(g.x, g.y)); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const bool before = LayersCollide(a, b);
    if (ignore) {
        layerMask_[a] &= ~(1u << b);
        layerMask_[b] &= ~(1u << a);
    } else {
        layerMask_[a] |= 1u << b;
        layerMask_[b] |= 1u << a;
    }
    if (before == LayersCollide(a, b)) return;
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    boxChanged_ = true;
    overlaps_.Refilter();
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return (layerMask_[a & 31] >> (b & 31)) & 1u; }

// ---- registration ---------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    rb.world_ = this;
    rb.pending_ = true;
    pendingBodies_.emplace_back(&rb);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (rb.pending_) {
        std::erase_if(pendingBodies_, [&](const Ref<Rigidbody2D>& r) { return r.id() == rb.id(); });
        rb.pending_ = false;
    }
    if (rb.body_) {
        // Its colliders go back to waiting: at the next step they join a body above, or stay put.
        for (Collider2D* c : std::vector<Collider2D*>(rb.colliders_)) {
            ClearCollider(*c);
            c->pending_ = true;
            pendingColliders_.emplace_back(c);
        }
        const b2Vec2 v = rb.body_->GetLinearVelocity();
        rb.velocity_ = {v.x, v.y};
        rb.angularVelocity_ = rb.body_->GetAngularVelocity() * Mathf::Rad2Deg;
        Watch(rb.transform(), &rb, nullptr, false);
        std::erase(movers_, &rb);
        std::erase(massDirty_, &rb);
        world_.DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
    rb.world_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    c.world_ = this;
    c.pending_ = true;
    pendingColliders_.emplace_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c, bool destroying) {
    // Its entry in the pending list stays: building skips entries that are no longer pending, so a
    // level torn down before its first step costs no search per collider.
    c.pending_ = false;
    if (c.built_) ClearCollider(c);
    c.world_ = nullptr;
    if (destroying) DeliverFor(c);
}

void PhysicsWorld::ColliderChanged(Collider2D& c) {
    if (!c.built_) return;
    ClearCollider(c);
    c.pending_ = true;
    pendingColliders_.emplace_back(&c);
}

void PhysicsWorld::BodyTypeChanged(Rigidbody2D& rb) {
    SyncPose(rb);
    static constexpr b2BodyType kTypes[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    rb.body_->SetType(kTypes[static_cast<int>(rb.type_)]);
    boxChanged_ = true;
    std::erase(movers_, &rb);
    if (rb.type_ != RigidbodyType2D::Static) movers_.push_back(&rb);
    UpdateMass(rb);
}

void PhysicsWorld::BodyMassChanged(Rigidbody2D& rb) { UpdateMass(rb); }

void PhysicsWorld::SyncPose(Rigidbody2D& rb) {
    if (!rb.poseStale_ || !rb.body_) return;
    rb.poseStale_ = false;
    const Pose p = PoseOf(rb.transform());
    rb.body_->SetTransform(p.xf.p, rb.transform().rotation() * Mathf::Deg2Rad);
    boxChanged_ = true;
}

// ---- building -------------------------------------------------------------------------------

PhysicsWorld::Pose PhysicsWorld::PoseOf(const Transform& t) {
    const Transform::Pose2D p = t.pose2D();
    b2Rot q;
    q.c = p.cosine;
    q.s = p.sine;
    return {b2Transform(b2Vec2(p.x, p.y), q), {p.sx, p.sy}};
}

uint64_t PhysicsWorld::KeyOf(const Collider2D& a, const Collider2D& b) {
    const uint32_t lo = std::min(a.serial_, b.serial_), hi = std::max(a.serial_, b.serial_);
    return (uint64_t{lo} << 32) | hi;
}

int32_t PhysicsWorld::RecordOf(const Transform& t) const {
    // A record left by a world that went before its survivors is not ours.
    const int32_t index = t.record(Transform::Record::Physics);
    return index >= 0 && static_cast<size_t>(index) < watched_.size() && watched_[static_cast<size_t>(index)].transform == &t
               ? index
               : -1;
}

void PhysicsWorld::Watch(Transform& t, Rigidbody2D* body, Collider2D* collider, bool on) {
    int32_t index = RecordOf(t);
    if (on) {
        const bool first = index < 0;
        if (first) {
            if (!freeWatched_.empty()) {
                index = freeWatched_.back();
                freeWatched_.pop_back();
            } else {
                index = static_cast<int32_t>(watched_.size());
                watched_.emplace_back();
            }
            watched_[static_cast<size_t>(index)].transform = &t;
            t.SetRecord(Transform::Record::Physics, index);
        }
        Watched& w = watched_[static_cast<size_t>(index)];
        if (body) w.body = body;
        if (collider && !w.collider) w.collider = collider;
        else if (collider) w.more.push_back(collider);
        if (first) {
            // Watching notifies at once; the caller reads the pose right after, which also
            // leaves the transform clean so that its next change is heard.
            const bool was = building_;
            building_ = true;
            t.Watch(listenerBit_, true);
            building_ = was;
        }
        return;
    }
    if (index < 0) return;
    Watched& w = watched_[static_cast<size_t>(index)];
    if (body && w.body == body) w.body = nullptr;
    if (collider && w.collider == collider) {
        w.collider = w.more.empty() ? nullptr : w.more.front();
        if (!w.more.empty()) w.more.erase(w.more.begin());
    } else if (collider) {
        std::erase(w.more, collider);
    }
    if (w.empty()) {
        t.Watch(listenerBit_, false);
        t.SetRecord(Transform::Record::Physics, -1);
        w.transform = nullptr;
        freeWatched_.push_back(index);
    }
}

void PhysicsWorld::OnTransformChanged(Transform& t) {
    if (building_ || &t == writingBack_) return;
    if (const int32_t index = RecordOf(t); index >= 0) moved_.push_back(index);
}

Rigidbody2D* PhysicsWorld::NearestBody(Collider2D& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components()) {
            // The class is final: comparing types spares a cast per component of every ancestor.
            if (typeid(*comp) != typeid(Rigidbody2D)) continue;
            if (auto* rb = static_cast<Rigidbody2D*>(comp.get()); rb->body_ && rb->world_ == this) return rb;
        }
    return nullptr;
}

void PhysicsWorld::BuildBody(Rigidbody2D& rb) {
    Transform& t = rb.transform();
    Watch(t, &rb, nullptr, true);
    const Pose p = PoseOf(t);
    b2BodyDef def;
    static constexpr b2BodyType kTypes[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    def.type = kTypes[static_cast<int>(rb.type_)];
    def.position = p.xf.p;
    def.angle = t.rotation() * Mathf::Deg2Rad;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.linearVelocity.Set(rb.velocity_.x, rb.velocity_.y);
    def.angularVelocity = rb.angularVelocity_ * Mathf::Deg2Rad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_.CreateBody(&def);
    rb.poseStale_ = false;
    if (rb.force_.x != 0 || rb.force_.y != 0) rb.body_->ApplyForceToCenter(b2Vec2(rb.force_.x, rb.force_.y), true);
    if (rb.torque_ != 0) rb.body_->ApplyTorque(rb.torque_, true);
    rb.force_ = {};
    rb.torque_ = 0;
    if (rb.type_ != RigidbodyType2D::Static) movers_.push_back(&rb);
    UpdateMass(rb);
    // Colliders below that joined something else before this body existed move over to it.
    for (Collider2D* c : rb.gameObject()->GetComponentsInChildren<Collider2D>(true)) {
        if (c->built_ && NearestBody(*c) != c->body_) {
            ClearCollider(*c);
            c->pending_ = true;
            pendingColliders_.emplace_back(c);
        }
    }
}

void PhysicsWorld::BuildCollider(Collider2D& c) {
    Transform& t = c.transform();
    Watch(t, nullptr, &c, true);
    c.body_ = NearestBody(c);
    const Pose p = PoseOf(t);
    std::vector<ColliderShape>& shapes = shapes_;
    shapes.clear();
    c.BuildShapes(p.scale, shapes);
    c.builtScale_ = p.scale;
    c.serial_ = nextSerial_++;
    if (c.body_) {
        c.rel_ = &c.body_->transform() == &t ? b2Transform(b2Vec2_zero, b2Rot(0))
                                               : b2MulT(PoseOf(c.body_->transform()).xf, p.xf);
        c.body_->colliders_.push_back(&c);
    } else {
        c.rel_ = p.xf;
    }
    c.built_ = true;
    if (!c.isTrigger_) MakeFixtures(c, shapes);
    for (const ColliderShape& s : shapes) c.parts_.push_back(overlaps_.Add(c, s, p.xf, c.body_ != nullptr));
}

void PhysicsWorld::ClearCollider(Collider2D& c) {
    DropFixtures(c);
    if (c.body_) std::erase(c.body_->colliders_, &c);
    c.built_ = false;
    Watch(c.transform(), nullptr, &c, false);
    // Ending the overlaps may call back into game code only later, at delivery; here it only counts.
    // The parts leave the collider before they go, in the order they were added.
    SmallVector<int, 8> parts;
    for (int part : c.parts_) parts.push_back(part);
    c.parts_.clear();
    for (int part : parts) overlaps_.Remove(part);
    c.body_ = nullptr;
}

void PhysicsWorld::MakeFixtures(Collider2D& c, const std::vector<ColliderShape>& shapes) {
    b2Body* host;
    if (c.body_) {
        SyncPose(*c.body_);
        host = c.body_->body_;
    } else {
        host = GroundWithRoom();
    }
    for (const ColliderShape& s : shapes) {
        b2FixtureDef fd;
        b2CircleShape circle;
        b2PolygonShape polygon;
        if (s.circle) {
            circle = s.circleShape;
            circle.m_p = b2Mul(c.rel_, s.circleShape.m_p);
            fd.shape = &circle;
        } else {
            b2Vec2 v[b2_maxPolygonVertices];
            for (int i = 0; i < s.polygon.m_count; ++i) v[i] = b2Mul(c.rel_, s.polygon.m_vertices[i]);
            polygon.Set(v, s.polygon.m_count);
            fd.shape = &polygon;
        }
        fd.density = 1;
        fd.friction = kFriction;
        fd.restitution = 0;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_.push_back(host->CreateFixture(&fd));
    }
    boxChanged_ = true;
    c.host_ = host;
    if (!c.body_) ground_.back().fixtures += static_cast<int>(shapes.size());  // GroundWithRoom's
    if (c.body_ && c.body_->type_ == RigidbodyType2D::Dynamic) massDirty_.push_back(c.body_);
}

void PhysicsWorld::DropFixtures(Collider2D& c) {
    if (c.fixtures_.empty()) return;
    for (b2Fixture* f : c.fixtures_) c.host_->DestroyFixture(f);
    if (!c.body_) ground_[groundIndex_.at(c.host_)].fixtures -= static_cast<int>(c.fixtures_.size());
    c.fixtures_.clear();
    c.host_ = nullptr;
    if (c.body_ && c.body_->type_ == RigidbodyType2D::Dynamic) massDirty_.push_back(c.body_);
}

b2Body* PhysicsWorld::GroundWithRoom() {
    if (ground_.empty() || ground_.back().fixtures >= kGroundChunk) {
        // Reuse a chunk that emptied out before making another.
        for (size_t i = 0; i < ground_.size(); ++i)
            if (ground_[i].fixtures == 0) {
                std::swap(ground_[i], ground_.back());
                groundIndex_[ground_[i].body] = i;
                groundIndex_[ground_.back().body] = ground_.size() - 1;
                return ground_.back().body;
            }
        b2BodyDef def;
        ground_.push_back({world_.CreateBody(&def), 0});
        groundIndex_[ground_.back().body] = ground_.size() - 1;
    }
    return ground_.back().body;
}

// The body weighs `mass` whatever its outline; the outline gives the centre and the spread.
void PhysicsWorld::UpdateMass(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    if (md.mass > 0) {
        md.I *= rb.mass_ / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = rb.mass_;
    b->SetMassData(&md);
}

// ---- the step -------------------------------------------------------------------------------

// A level's thousands of ground colliders lie far apart in memory, and each one's build waits on
// the collider, its object, the object's component list and its components (the search for a
// body reads them) in turn: the ones next in line are fetched ahead, a stage further each.
void PhysicsWorld::PrefetchPending(const std::vector<Ref<Collider2D>>& pending, size_t i) {
    constexpr size_t kColliderAhead = 8, kObjectAhead = 6, kListAhead = 4, kComponentsAhead = 2;
    auto at = [&](size_t ahead) -> const Collider2D* { return i + ahead < pending.size() ? pending[i + ahead].get() : nullptr; };
    if (const Collider2D* c = at(kColliderAhead))
        for (size_t line = 0; line < sizeof(Collider2D) + 16; line += 64) __builtin_prefetch(reinterpret_cast<const char*>(c) + line);
    if (const Collider2D* c = at(kObjectAhead)) {
        const char* g = reinterpret_cast<const char*>(c->gameObject());
        for (size_t line = 0; line < sizeof(GameObject); line += 64) __builtin_prefetch(g + line);
    }
    if (const Collider2D* c = at(kListAhead)) __builtin_prefetch(c->gameObject()->components().data());
    if (const Collider2D* c = at(kComponentsAhead))
        for (const auto& comp : c->gameObject()->components()) __builtin_prefetch(comp.get());
}

void PhysicsWorld::FixedStep(float dt) {
    // 1. Build what was enabled since the last step, bodies first so that colliders find them.
    building_ = true;
    // The lists are swapped with ones kept for their room: a worm's pose colliders wait here all game.
    std::vector<Ref<Rigidbody2D>>& bodies = buildingBodies_;
    bodies.swap(pendingBodies_);
    for (const auto& r : bodies)
        if (Rigidbody2D* rb = r.get(); rb && rb->pending_) {
            rb->pending_ = false;
            BuildBody(*rb);
        }
    bodies.clear();
    while (!pendingColliders_.empty()) {
        std::vector<Ref<Collider2D>>& pending = buildingColliders_;
        pending.swap(pendingColliders_);
        for (size_t i = 0; i < pending.size(); ++i) {
            PrefetchPending(pending, i);
            if (Collider2D* c = pending[i].get(); c && c->pending_) {
                c->pending_ = false;
                BuildCollider(*c);
            }
        }
        pending.clear();
    }
    building_ = false;

    // 2. Push transforms moved by code or animation into bodies and parts.
    PushMoved();
    for (Rigidbody2D* rb : massDirty_) UpdateMass(*rb);
    massDirty_.clear();

    // 3. One Box2D step; its contact callbacks only record. Without a dynamic body or a moving
    // kinematic one, Box2D has nothing to move and no contact to make (triggers are ours), so the
    // step is skipped unless fixtures were made, moved or refiltered: only a step clears the
    // broad-phase's buffer of moved proxies, which every destroyed fixture searches.
    const bool moves = AnyBodyMoves();
    if (boxChanged_ || moves) {
        world_.Step(dt, 8, 3);
        boxChanged_ = false;
    }

    // 4. Bodies that Box2D moved write their pose back: with none dynamic and none kinematic with a
    // velocity, every body is where its transform says.
    if (moves) WriteBack();

    // 5. Trigger overlaps at the new poses.
    overlaps_.Update();

    // 6. Contacts, in the order they arose.
    Deliver();
}

bool PhysicsWorld::AnyBodyMoves() const {
    for (const Rigidbody2D* rb : movers_) {
        const b2Body* b = rb->body_;
        if (b->GetType() == b2_dynamicBody || b->GetLinearVelocity().LengthSquared() != 0 || b->GetAngularVelocity() != 0)
            return true;
    }
    return false;
}

void PhysicsWorld::PushMoved() {
    pushing_.swap(moved_);
    for (int32_t index : pushing_) {
        // A record freed since (its collider went) is empty; one reused since only pushes again.
        Watched& w = watched_[static_cast<size_t>(index)];
        if (!w.transform) continue;
        if (Rigidbody2D* rb = w.body; rb && rb->body_) PushBody(*rb);
        if (Collider2D* c = w.collider; c && c->built_ && !PushCollider(*c)) remake_.push_back(c);
        for (Collider2D* c : w.more)
            if (c->built_ && !PushCollider(*c)) remake_.push_back(c);
        (void)w.transform->position();  // clean, so that its next change is heard
    }
    // Remade after the walk: remaking leaves and re-enters the table of watched transforms.
    pushing_.clear();
    for (Collider2D* c : remake_) ColliderChanged(*c);
    remake_.clear();
}

void PhysicsWorld::PushBody(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    // A kinematic or static body with nothing in Box2D and no velocity is moved lazily.
    if (rb.type_ != RigidbodyType2D::Dynamic && !b->GetFixtureList() && b->GetLinearVelocity().LengthSquared() == 0 &&
        b->GetAngularVelocity() == 0) {
        rb.poseStale_ = true;
        return;
    }
    const Pose p = PoseOf(rb.transform());
    b->SetTransform(p.xf.p, rb.transform().rotation() * Mathf::Deg2Rad);
    boxChanged_ = true;
    rb.poseStale_ = false;
    if (rb.type_ == RigidbodyType2D::Dynamic) b->SetAwake(true);
}

bool PhysicsWorld::PushCollider(Collider2D& c) {
    const Transform& t = c.transform();
    const Pose p = PoseOf(t);
    if (p.scale.x != c.builtScale_.x || p.scale.y != c.builtScale_.y) {
        std::vector<ColliderShape> shapes;
        c.BuildShapes(p.scale, shapes);
        if (shapes.size() != c.parts_.size()) return false;
        c.builtScale_ = p.scale;
        for (size_t i = 0; i < shapes.size(); ++i) {
            overlaps_.Reshape(c.parts_[i], shapes[i]);
            overlaps_.Move(c.parts_[i], p.xf);
        }
        if (!c.fixtures_.empty()) {
            DropFixtures(c);
            MakeFixtures(c, shapes);
        }
        return true;
    }
    // A collider on its body's own object sits at the body's origin for good.
    const bool onBody = c.body_ && &c.body_->transform() == &t;
    b2Transform rel = p.xf;
    if (c.body_ && !onBody) rel = b2MulT(PoseOf(c.body_->transform()).xf, p.xf);
    if (!onBody && !SameXf(rel, c.rel_)) {
        c.rel_ = rel;
        if (!c.fixtures_.empty()) {
            std::vector<ColliderShape> shapes;
            c.BuildShapes(c.builtScale_, shapes);
            DropFixtures(c);
            MakeFixtures(c, shapes);
        }
    }
    for (int part : c.parts_) overlaps_.Move(part, p.xf);
    return true;
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody2D* rb : movers_) {
        b2Body* b = rb->body_;
        if (!b->IsAwake()) continue;
        if (rb->type_ == RigidbodyType2D::Kinematic && b->GetLinearVelocity().LengthSquared() == 0 &&
            b->GetAngularVelocity() == 0)
            continue;  // it goes where its transform says
        const b2Transform& xf = b->GetTransform();
        Transform& t = rb->transform();
        writingBack_ = &t;
        t.SetPosition({xf.p.x, xf.p.y, t.position().z});
        t.SetRotation(b->GetAngle() * Mathf::Rad2Deg);
        (void)t.position();
        writingBack_ = nullptr;
        for (Collider2D* c : rb->colliders_)
            for (int part : c->parts_) overlaps_.Move(part, b2Mul(xf, c->rel_));
    }
}

// ---- contacts -------------------------------------------------------------------------------

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return LayersCollide(ColliderOf(a).gameObject()->layer, ColliderOf(b).gameObject()->layer);
}

bool PhysicsWorld::ShouldPair(const Collider2D& a, const Collider2D& b) const {
    if (!a.isTrigger_ && !b.isTrigger_) return false;
    if (!a.body_ && !b.body_) return false;
    if (a.body_ && a.body_ == b.body_) return false;
    return LayersCollide(a.gameObject()->layer, b.gameObject()->layer);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const int n = std::max(1, contact->GetManifold()->pointCount);
    b2Vec2 p = wm.points[0];
    if (n > 1) p = 0.5f * (wm.points[0] + wm.points[1]);
    const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
    const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
    const Vector2 point{p.x, p.y}, velA{va.x, va.y}, velB{vb.x, vb.y};
    Count(ColliderOf(fa), ColliderOf(fb), false, +1, &point, &velA, &velB);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    Count(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB()), false, -1, nullptr, nullptr, nullptr);
}

void PhysicsWorld::OverlapChanged(Collider2D& a, Collider2D& b, bool begin) {
    Count(a, b, true, begin ? +1 : -1, nullptr, nullptr, nullptr);
}

void PhysicsWorld::Count(Collider2D& a, Collider2D& b, bool trigger, int delta, const Vector2* point,
                         const Vector2* va, const Vector2* vb) {
    // The collider enabled first is told first.
    if (b.serial_ < a.serial_) return Count(b, a, trigger, delta, point, vb, va);
    const uint64_t key = KeyOf(a, b);
    PairState& s = pairs_[key];
    int& n = trigger ? s.overlaps : s.touches;
    const int before = n;
    n = std::max(0, n + delta);
    Kind kind;
    if (before == 0 && n > 0) kind = trigger ? Kind::TriggerEnter : Kind::Collision;
    else if (trigger && before > 0 && n == 0) kind = Kind::TriggerExit;
    else {
        if (s.overlaps == 0 && s.touches == 0 && !s.reported) pairs_.erase(key);
        return;
    }
    auto owner = [](Collider2D& c) -> GameObject* {
        return c.body_ && c.body_->gameObject() != c.gameObject() ? c.body_->gameObject() : nullptr;
    };
    Event e{kind, Ref<Collider2D>(&a), Ref<Collider2D>(&b), Ref<GameObject>(owner(a)), Ref<GameObject>(owner(b)), key,
            point ? *point : Vector2{}, va ? *va : Vector2{}, vb ? *vb : Vector2{}};
    events_.push_back(std::move(e));
    if (s.overlaps == 0 && s.touches == 0 && !s.reported) pairs_.erase(key);
}

void PhysicsWorld::Deliver() {
    ++delivering_;
    // Callbacks may add events (a collider deactivated inside): those are delivered too.
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].done) continue;
        events_[i].done = true;
        Event e = events_[i];
        Dispatch(e);
    }
    if (--delivering_ == 0) events_.clear();
}

void PhysicsWorld::DeliverFor(Collider2D& c) {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].done || (events_[i].a.id() != c.id() && events_[i].b.id() != c.id())) continue;
        events_[i].done = true;
        Event e = events_[i];
        Dispatch(e);
    }
}

void PhysicsWorld::Dispatch(Event& e) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) return;
    auto it = pairs_.find(e.key);
    switch (e.kind) {
    case Kind::TriggerEnter:
        // Still overlapping: neither collider was deactivated or destroyed since it was found.
        if (it == pairs_.end() || it->second.overlaps == 0 || it->second.reported) return;
        it->second.reported = true;
        break;
    case Kind::TriggerExit:
        if (it == pairs_.end() || !it->second.reported) return;
        it->second.reported = false;
        if (it->second.overlaps == 0 && it->second.touches == 0) pairs_.erase(it);
        break;
    case Kind::Collision:
        if (!a->built_ || !b->built_) return;
        break;
    }
    Send(*a, *b, e, true);
    if (Collider2D* a2 = e.a.get(), *b2 = e.b.get(); a2 && b2) Send(*b2, *a2, e, false);
}

void PhysicsWorld::Send(Collider2D& self, Collider2D& other, const Event& e, bool sideA) {
    const Ref<Collider2D> otherRef(&other);
    GameObject* objects[2] = {self.gameObject(), (sideA ? e.ownerA : e.ownerB).get()};
    // The components are taken before any is told (a callback may add or destroy some), onto a
    // stack shared with the deliveries that callbacks start, so a delivery allocates nothing.
    const size_t base = targets_.size();
    for (GameObject* o : objects) {
        if (!o || !o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) targets_.emplace_back(comp.get());
        const size_t end = targets_.size();
        for (size_t i = base; i < end; ++i) {
            Component* c = targets_[i].get();
            Collider2D* oth = otherRef.get();
            if (!c || !oth) continue;
            switch (e.kind) {
            case Kind::TriggerEnter: c->OnTriggerEnter2D(oth); break;
            case Kind::TriggerExit: c->OnTriggerExit2D(oth); break;
            case Kind::Collision: {
                Collision2D col;
                col.collider = oth;
                col.otherCollider = &self;
                col.point = e.point;
                col.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                c->OnCollisionEnter2D(col);
                break;
            }
            }
        }
        targets_.resize(base);
    }
}

}  // namespace engine
