#pragma once
// A 2D body: the colliders at and below its object (down to the next Rigidbody2D) move with it.
// Dynamic bodies fall and collide and write their pose back to the transform after each step;
// kinematic and static ones follow their transform (a kinematic one also moves by its velocity).
// Values set before the first physics step are kept and given to the body when it is made.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D final : public Component {
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);  // designer fields only
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool kinematic);  // kinematic, or dynamic when false

    float gravityScale() const { return gravityScale_; }  // times world gravity; default 1
    void SetGravityScale(float scale);
    float mass() const { return mass_; }  // kg, default 1, whatever the colliders' size
    void SetMass(float mass);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    Vector2 velocity() const;  // units/s
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees/s, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vector2 force);  // newtons at the centre of mass, over the next step
    void AddTorque(float torque);  // newton-metres, over the next step

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    bool freezeRotation_ = false;
    // Kept until the body exists.
    Vector2 velocity_{};
    float angularVelocity_ = 0;
    Vector2 force_{};
    float torque_ = 0;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;  // built colliders moving with it
    bool pending_ = false;
    bool poseStale_ = false;  // the Box2D pose lags the transform (a body with nothing in Box2D)
};

}  // namespace engine
