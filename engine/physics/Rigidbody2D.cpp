/*
 * Holds a body's settings and motion and passes changes on to Box2D once body_ is set; until then
 * setters only store values and forces add up in fields. Enabling registers it with the current
 * engine's PhysicsWorld.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/b2_body.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Velocity, stored forces, world_ and body_ keep their defaults, so a copy never shares the
// original's Box2D body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o), type_(o.type_), gravityScale_(o.gravityScale_), mass_(o.mass_), freezeRotation_(o.freezeRotation_) {}

Rigidbody2D::~Rigidbody2D() {
    // world_ is only compared here, not followed, so a body that outlives its world does nothing.
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && w == world_) w->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() { PhysicsWorld::Of(Engine::Current()).AddBody(*this); }

void Rigidbody2D::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && w == world_) w->RemoveBody(*this);
}

void Rigidbody2D::OnDestroy() { OnDisable(); }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (body_) world_->BodyTypeChanged(*this);
}

void Rigidbody2D::SetKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetMass(float mass) {
    // Zero, negative and NaN masses all fail the comparison and become 1e-4.
    mass_ = mass > 0 ? mass : 1e-4f;
    if (body_) world_->BodyMassChanged(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) body_->SetFixedRotation(freeze);
}

Vector2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    velocity_ = v;
    if (!body_) return;
    // A lagging pose is brought up to date first, or the body would start moving from an old
    // place.
    world_->SyncPose(*this);
    body_->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (!body_) return;
    world_->SyncPose(*this);
    body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::AddForce(Vector2 force) {
    // Passing true wakes a sleeping body, which would otherwise ignore the force.
    if (body_) body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else force_ += force;
}

void Rigidbody2D::AddTorque(float torque) {
    if (body_) body_->ApplyTorque(torque, true);
    else torque_ += torque;
}

}  // namespace engine
