// Dynamic bodies against the static world, and bodies copied from templates.
#include <gtest/gtest.h>

#include "ContactLog.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using physics_test::Box;
using physics_test::Step;
using Log = std::vector<std::string>;

namespace {

// Box takes the body type by pointer, so these need an address. The tests pass nullptr for a box
// without a body of its own.
constexpr RigidbodyType2D kDynamic = RigidbodyType2D::Dynamic;
constexpr RigidbodyType2D kKinematic = RigidbodyType2D::Kinematic;

TEST(Body, DynamicBoxFallsOntoStaticBoxAndRests) {
    Engine e;
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);
    Box("ground", 0, 0, {10, 1}, false, nullptr);
    GameObject* crate = Box("crate", 0, 3, {1, 1}, false, &kDynamic);
    Log hits;
    // 150 steps of 0.02 s are three seconds, enough to land and settle. The hits of all steps are
    // collected, so a crate that bounced and hit again would show up as extra entries.
    for (int i = 0; i < 150; ++i)
        for (const auto& s : Step(e)) hits.push_back(s);
    EXPECT_EQ(hits, (Log{"hit ground crate", "hit crate ground"}));
    auto* rb = crate->GetComponent<Rigidbody2D>();
    // The ground's top is at 0.5 and the crate's centre is half its height above that: 0.5 + 0.5 =
    // 1.
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(crate->transform().rotation(), 0.0f, 0.5f);
}

TEST(Body, GravityScaleVelocityAndFrozenRotation) {
    Engine e;
    GameObject* o = GameObject::Create("bone");
    auto* rb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({2, 0});  // before the body exists
    rb->SetAngularVelocity(90);
    // One second at 2 units per second gives x = 2, and at 90 degrees per second a rotation of 90.
    Step(e, 50);  // one second
    EXPECT_NEAR(o->transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(o->transform().rotation(), 90.0f, 0.01f);
    rb->SetFreezeRotation(true);
    // With the rotation frozen this torque must have no effect, so the angle stays at 90 while
    // gravity, switched on again, pulls the body down.
    rb->AddTorque(100);
    rb->SetGravityScale(1);
    Step(e, 1);
    EXPECT_NEAR(o->transform().rotation(), 90.0f, 0.01f);
    EXPECT_LT(rb->velocity().y, 0.0f);
}

TEST(Body, ForceOnTheFirstStepMovesAPieceByItsMass) {
    Engine e;
    GameObject* o = Box("piece", 0, 0, {1, 1}, false, &kDynamic);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetMass(2);
    rb->AddForce({100, 0});  // over one step of 0.02 s: dv = F dt / m = 1
    Step(e);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST(Body, KinematicBodyBecomesDynamicAndFalls) {
    Engine e;
    GameObject* cargo = Box("cargo", 0, 5, {1, 1}, false, &kKinematic);
    Step(e, 10);
    EXPECT_FLOAT_EQ(cargo->transform().position().y, 5.0f);
    cargo->GetComponent<Rigidbody2D>()->SetKinematic(false);
    Step(e, 10);
    // Ten steps are 0.2 s, in which a free fall covers about 0.2 units, so y ends near 4.8.
    EXPECT_LT(cargo->transform().position().y, 4.9f);
}

TEST(Body, TemplateCopiesGetTheirOwnColliders) {
    Engine e;
    GameObject* tpl = e.CreateTemplate("Bullet");
    tpl->AddComponent<Rigidbody2D>()->SetKinematic(true);
    tpl->AddComponent<BoxCollider2D>()->SetTrigger(true);
    tpl->AddComponent<physics_test::ContactLog>();
    Box("zone", 0, 0, {1, 1}, true, nullptr);
    GameObject* a = Instantiate(*tpl);
    GameObject* b = Instantiate(*tpl);
    a->name = std::string(1, 'a');  // moved in: assigning the literal makes GCC 12 warn (-Wrestrict)
    b->name = std::string(1, 'b');
    a->transform().SetPosition({5, 0, 0});
    // Only b overlaps the zone; a is placed well away, so it adds nothing to the first log.
    b->transform().SetPosition({0.2f, 0, 0});
    EXPECT_EQ(Step(e), (Log{"enter zone b", "enter b zone"}));
    a->transform().SetPosition({-0.9f, 0, 0});
    // In one step a enters and b disappears. The zone still hears that b left, but b, being
    // destroyed, logs no exit of its own.
    Destroy(b);
    EXPECT_EQ(Step(e), (Log{"enter zone a", "enter a zone", "exit zone b"}));
    EXPECT_TRUE(tpl->GetComponent<BoxCollider2D>()->attachedRigidbody() == nullptr);  // the template has none
}

TEST(Body, ColliderOnChildJoinsBodyAbove) {
    Engine e;
    Box("ground", 0, 0, {10, 1}, false, nullptr);
    GameObject* debris = GameObject::Create("debris");
    debris->transform().SetPosition({0, 3, 0});
    auto* rb = debris->AddComponent<Rigidbody2D>();
    // The piece has no body of its own, so its collider attaches to the one on its parent. It
    // comes to rest at the ground's top plus half its height, 0.5 + 0.25 = 0.75.
    GameObject* piece = Box("piece", 0.5f, 3, {0.5f, 0.5f}, false, nullptr, debris);
    Step(e, 100);
    EXPECT_EQ(piece->GetComponent<BoxCollider2D>()->attachedRigidbody(), rb);
    EXPECT_NEAR(piece->transform().position().y, 0.75f, 0.05f);
}

}  // namespace
