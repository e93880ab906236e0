// Trigger contacts where no dynamic body takes part: kinematic against kinematic, static against
// kinematic, colliders activated, deactivated and destroyed while inside.
#include <gtest/gtest.h>

#include <cmath>

#include "ContactLog.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using physics_test::Box;
using physics_test::ContactLog;
using physics_test::Step;
using Log = std::vector<std::string>;

namespace {

constexpr RigidbodyType2D kKinematic = RigidbodyType2D::Kinematic;
constexpr RigidbodyType2D kStatic = RigidbodyType2D::Static;

TEST(Trigger, KinematicPairMeetsOnTeleportActivationAndDeactivation) {
    Engine e;
    Box("worm", 0, 0, {1, 0.4f}, true, &kKinematic);
    GameObject* blade = Box("blade", 5, 0, {0.2f, 1.4f}, true, &kKinematic);
    EXPECT_EQ(Step(e, 2), Log{});

    blade->transform().SetPosition({0.3f, 0, 0});  // teleport into the worm
    EXPECT_EQ(Step(e), (Log{"enter worm blade", "enter blade worm"}));
    EXPECT_EQ(Step(e, 3), Log{});  // staying inside says nothing more

    blade->SetActive(false);
    EXPECT_EQ(Step(e), (Log{"exit worm blade"}));  // the inactive blade hears nothing

    blade->SetActive(true);
    EXPECT_EQ(Step(e), (Log{"enter worm blade", "enter blade worm"}));

    blade->transform().SetPosition({0.3f, 3, 0});
    EXPECT_EQ(Step(e), (Log{"exit worm blade", "exit blade worm"}));
}

TEST(Trigger, BulletMovedByCodePassesThroughPoseCollider) {
    Engine e;
    // The worm's pose collider is a child of its kinematic body; the bullet has no body at all.
    GameObject* worm = GameObject::Create("wormRoot");
    worm->AddComponent<Rigidbody2D>()->SetKinematic(true);
    worm->AddComponent<ContactLog>();
    Box("pose", 0, 0.2f, {1, 0.4f}, false, nullptr, worm);
    GameObject* bullet = Box("bullet", 3, 0.2f, {0.3f, 0.1f}, true, nullptr);
    Log seen;
    for (int i = 0; i < 40; ++i) {
        bullet->transform().Translate({-0.15f, 0, 0});
        for (const auto& s : Step(e)) seen.push_back(s);
    }
    EXPECT_EQ(seen, (Log{"enter pose bullet", "enter wormRoot bullet", "enter bullet pose", "exit pose bullet",
                         "exit wormRoot bullet", "exit bullet pose"}));
}

TEST(Trigger, StaticTriggersMeetKinematicBody) {
    // A flag or belt without a body, a static body's end marker: each meets a kinematic body
    // teleported onto it, and says goodbye when it leaves.
    for (bool staticBody : {false, true}) {
        Engine e;
        Box("flag", 10, 0, {0.5f, 2}, true, staticBody ? &kStatic : nullptr);
        GameObject* tank = Box("tank", 0, 0, {1, 1}, false, &kKinematic);
        Step(e);
        tank->transform().SetPosition({9.6f, 0, 0});
        EXPECT_EQ(Step(e), (Log{"enter flag tank", "enter tank flag"})) << staticBody;
        tank->transform().SetPosition({12, 0, 0});
        EXPECT_EQ(Step(e), (Log{"exit flag tank", "exit tank flag"})) << staticBody;
    }
}

TEST(Trigger, StaticCollidersWithoutBodiesNeverMeet) {
    Engine e;
    Box("ground", 0, 0, {1, 1}, false, nullptr);
    GameObject* zone = Box("zone", 5, 0, {1, 1}, true, nullptr);
    Step(e);
    zone->transform().SetPosition({0.2f, 0, 0});
    EXPECT_EQ(Step(e), Log{});
}

TEST(Trigger, FirstCallbackDeactivatingTheColliderDropsTheSecond) {
    Engine e;
    GameObject* worm = Box("worm", 0, 0, {1, 0.4f}, true, &kKinematic);
    GameObject* b1 = Box("blade1", 5, 0, {0.2f, 1.4f}, true, &kKinematic);
    GameObject* b2 = Box("blade2", 5, 3, {0.2f, 1.4f}, true, &kKinematic);
    int deaths = 0;
    for (GameObject* b : {b1, b2})
        b->GetComponent<ContactLog>()->onEnter = [&](Collider2D* other) {
            ++deaths;
            other->gameObject()->SetActive(false);
        };
    Step(e);
    b1->transform().SetPosition({-0.3f, 0, 0});
    b2->transform().SetPosition({0.3f, 0, 0});
    const Log log = Step(e);
    EXPECT_EQ(deaths, 1);
    // One blade met the worm and is told it left; the other never met it.
    ASSERT_EQ(log.size(), 3u);
    const std::string first = log[0].substr(log[0].rfind(' ') + 1);
    EXPECT_EQ(log[0], "enter worm " + first);
    EXPECT_EQ(log[1], "enter " + first + " worm");
    EXPECT_EQ(log[2], "exit " + first + " worm");
    for (GameObject* b : {b1, b2}) b->GetComponent<ContactLog>()->onEnter = nullptr;
    worm->SetActive(true);
    EXPECT_EQ(Step(e).size(), 4u);  // back inside both: both meet it again
}

TEST(Trigger, ExitsDeliveredInsideACallbackLeaveTheRestOfTheObjectToldToo) {
    // On meeting the flag, the worm's first listener destroys a crate lying on two belts: the
    // crate's exits are delivered to both belts inside the callback, and the worm's second
    // listener still hears of the flag after them.
    Engine e;
    for (const char* belt : {"belt1", "belt2"}) Box(belt, 10, 0, {2, 2}, true, &kKinematic)->AddComponent<ContactLog>();
    GameObject* crate = Box("crate", 10, 0, {0.5f, 0.5f}, false, &kKinematic);
    GameObject* worm = Box("worm", 0, 0, {0.5f, 0.5f}, true, &kKinematic);
    worm->AddComponent<ContactLog>();
    Box("flag", 5, 0, {2, 2}, true, nullptr);
    EXPECT_EQ(Step(e).size(), 10u);  // the crate meets both belts, and they meet each other
    worm->GetComponent<ContactLog>()->onEnter = [&](Collider2D*) { DestroyImmediate(crate); };
    worm->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Step(e), (Log{"enter worm flag", "exit belt1 crate", "exit belt1 crate", "exit belt2 crate",
                            "exit belt2 crate", "enter worm flag", "enter flag worm"}));
}

TEST(Trigger, PoseSwapOnBeltExitsOldColliderThenEntersNew) {
    Engine e;
    Box("belt", 0, 0, {4, 0.2f}, true, nullptr);
    GameObject* worm = GameObject::Create("worm");
    worm->AddComponent<Rigidbody2D>()->SetKinematic(true);
    worm->transform().SetPosition({0, 0.1f, 0});
    GameObject* bent = Box("bent", 0, 0.1f, {1, 0.4f}, true, nullptr, worm);
    GameObject* straight = Box("straight", 0, 0.1f, {1.5f, 0.3f}, true, nullptr, worm);
    straight->SetActive(false);
    EXPECT_EQ(Step(e), (Log{"enter belt bent", "enter bent belt"}));
    bent->SetActive(false);
    straight->SetActive(true);
    worm->transform().Translate({0.25f, 0, 0});
    EXPECT_EQ(Step(e), (Log{"exit belt bent", "enter belt straight", "enter straight belt"}));
}

TEST(Trigger, DestroyedInsideGivesOneExitWithTheLeavingCollider) {
    Engine e;
    Box("zone", 0, 0, {2, 2}, true, nullptr);
    GameObject* bone = Box("bone", 0, 0, {0.5f, 0.5f}, false, &kKinematic);
    GameObject* rock = Box("rock", 0, 0, {0.5f, 0.5f}, false, &kKinematic);
    EXPECT_EQ(Step(e).size(), 4u);
    // A destroyed collider's exits are delivered as it goes, while the zone can still be told
    // which collider left; one deactivated first still owes its exit.
    physics_test::Log().clear();
    rock->SetActive(false);
    DestroyImmediate(rock);
    EXPECT_EQ(physics_test::Log(), (Log{"exit zone rock"}));
    Destroy(bone);  // at the end of the frame
    EXPECT_EQ(Step(e), (Log{"exit zone bone"}));
    EXPECT_EQ(Step(e), Log{});
}

TEST(Trigger, IgnoredLayersNeverMeet) {
    Engine e;
    Physics2D::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 3));
    GameObject* a = Box("a", 0, 0, {1, 1}, true, &kKinematic);
    GameObject* b = Box("b", 0, 0, {1, 1}, true, &kKinematic);
    a->layer = 3;
    b->layer = 4;
    EXPECT_EQ(Step(e), Log{});
    Physics2D::IgnoreLayerCollision(3, 4, false);
    EXPECT_EQ(Step(e).size(), 2u);
}

TEST(Trigger, ColliderFollowsLossyScale) {
    Engine e;
    GameObject* parent = GameObject::Create("parent");
    GameObject* zone = Box("zone", 0, 0, {1, 1}, true, nullptr, parent);
    Box("probe", 1.2f, 0, {0.2f, 0.2f}, true, &kKinematic);
    EXPECT_EQ(Step(e), Log{});
    parent->transform().SetLocalScale({3, 1, 1});  // the zone now reaches x = 1.5
    EXPECT_EQ(Step(e), (Log{"enter zone probe", "enter probe zone"}));
    (void)zone;
}

TEST(Trigger, TurnedBladeMeetsWhatItsFarthestCornerReaches) {
    // A swinging blade's bounds come from its four turned corners: at every angle and on every
    // side, a post 0.005 inside the farthest corner's reach is met and one 0.005 beyond it is not.
    struct Side {
        float dx, dy;
    };
    for (float degrees : {30.0f, 60.0f, -45.0f, 120.0f, 200.0f})
        for (Side side : {Side{1, 0}, Side{-1, 0}, Side{0, 1}, Side{0, -1}})
            for (float gap : {-0.005f, 0.005f}) {
                Engine e;
                GameObject* blade = Box("blade", 0, 0, {0.2f, 1.4f}, true, &kKinematic);
                blade->transform().SetRotation(degrees);
                const float rad = degrees * Mathf::Deg2Rad, c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
                const float reach = side.dx != 0 ? 0.1f * c + 0.7f * s : 0.1f * s + 0.7f * c;
                // A post long along the side it faces, so the corner lands on its face.
                const float at = reach + gap + 0.5f;
                Box("post", side.dx * at, side.dy * at, side.dx != 0 ? Vector2{1, 4} : Vector2{4, 1}, false, nullptr);
                EXPECT_EQ(Step(e).empty(), gap > 0) << degrees << " degrees, side " << side.dx << "," << side.dy << ", gap "
                                                    << gap;
            }
}

TEST(Trigger, ObjectMovedThenDestroyedBeforeTheStepIsForgotten) {
    // Its move is still listed when it goes; the next collider built takes over its record.
    Engine e;
    Box("zone", 10, 0, {1, 1}, true, nullptr);
    GameObject* a = Box("a", 0, 0, {0.5f, 0.5f}, true, &kKinematic);
    Step(e);
    a->transform().SetPosition({10, 0, 0});
    DestroyImmediate(a);
    Box("b", 10, 0, {0.5f, 0.5f}, true, &kKinematic);
    EXPECT_EQ(Step(e), (Log{"enter zone b", "enter b zone"}));
}

TEST(Trigger, BodilessPartsMeetBodiesWhereverAndHoweverLarge) {
    // Parts without a body are filed by place: one moved far by code is found at its new place
    // only, and parts larger than any filing cell (a level-long zone, or a body's sweeping zone
    // over the ground) are met all along.
    struct Case {
        const char* what;
        Vector2 zoneSize, probeSize;
        float zoneAt, moveZoneTo, probeAt;  // moveZoneTo: NaN to leave it
        bool meets;
    };
    const float stay = std::nanf("");
    const Case cases[] = {
        {"moved zone, at its new place", {1, 1}, {0.5f, 0.5f}, 0, 300, 300, true},
        {"moved zone, at its old place", {1, 1}, {0.5f, 0.5f}, 0, 300, 0, false},
        {"level-long zone, far end", {2000, 1}, {0.5f, 0.5f}, 0, stay, 990, true},
        {"level-long zone, past its end", {2000, 1}, {0.5f, 0.5f}, 0, stay, 1001, false},
        {"small zone, level-long probe", {1, 1}, {2000, 0.5f}, 700, stay, 0, true},
        {"small zone, level-long probe far off", {1, 1}, {2000, 0.5f}, 1200, stay, 0, false},
    };
    for (const Case& c : cases) {
        Engine e;
        GameObject* zone = Box("zone", c.zoneAt, 0, c.zoneSize, true, nullptr);
        GameObject* probe = Box("probe", -5000, 0, c.probeSize, true, &kKinematic);
        EXPECT_EQ(Step(e), Log{}) << c.what;
        if (!std::isnan(c.moveZoneTo)) zone->transform().SetPosition({c.moveZoneTo, 0, 0});
        EXPECT_EQ(Step(e), Log{}) << c.what;
        probe->transform().SetPosition({c.probeAt, 0, 0});
        EXPECT_EQ(Step(e), c.meets ? (Log{"enter zone probe", "enter probe zone"}) : Log{}) << c.what;
    }
}

}  // namespace
