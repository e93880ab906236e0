#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Plasma.h"
#include "game/scenes/BoosterTemplates.h"
#include "tests/game/obstacles/HazardWorld.h"

namespace {

using Span = Obstacle::BodySpan;
const Span kBentAt5{engine::Vector2{4.5f, 5.5f}};

class MoleTest : public ::testing::Test {
protected:
    Mole0* PlaceMole(const char* tpl, float x) {
        moleRoot = hw.PlaceAtHeight(tpl, x);
        return moleRoot->GetComponentInChildren<Mole0>();
    }
    // The projectile just fired, moved to x.
    engine::GameObject* Fire(Mole0& mole, float x) {
        mole.Shoot();
        std::vector<Bullet*> flying = engine::FindObjectsOfType<Bullet>();
        engine::GameObject* b = flying.back()->gameObject();
        engine::Vector3 p = b->transform().position();
        p.x = x;
        b->transform().SetPosition(p);
        return b;
    }
    engine::GameObject* Stones() const { return moleRoot->transform().Find(MoleTemplates::kStones)->gameObject(); }

    HazardWorld hw;
    engine::GameObject* moleRoot = nullptr;
};

struct QueryRow {
    const char* what;
    std::vector<float> bullets;  // x of each bullet in flight, speed 2
    Span span;
    float toActivate, toDeactivate;
    engine::Vector2 zone;
};

TEST_F(MoleTest, QueriesFollowTheBulletsInFlight) {
    const QueryRow rows[] = {
        {"no bullets, no span", {}, std::nullopt, 1, 0, {-1, -1}},
        {"no bullets", {}, kBentAt5, 1, 0, {-1, -1}},
        {"bullet ahead", {9.5f}, kBentAt5, 1.75f, 0, {8.0f, 11.0f}},
        {"bullet ahead, no span", {9.5f}, std::nullopt, 1, 0, {-1, -1}},
        {"bullet overlapping", {5.0f}, kBentAt5, 0, 0.5f, {3.5f, 6.5f}},
        {"nearest ahead wins", {12.5f, 9.5f}, kBentAt5, 1.75f, 0, {8.0f, 11.0f}},
        {"wholly behind the rear", {2.9f}, kBentAt5, 1, 0, {-1, -1}},
    };
    for (const QueryRow& row : rows) {
        SCOPED_TRACE(row.what);
        Mole0* mole = PlaceMole(MoleTemplates::kRegularMole, 20);
        for (float x : row.bullets) Fire(*mole, x);
        EXPECT_FLOAT_EQ(mole->TimeToActivate(row.span), row.toActivate);
        EXPECT_FLOAT_EQ(mole->TimeToDeactivate(row.span), row.toDeactivate);
        const engine::Vector2 zone = mole->GetDangerZone(row.span);
        EXPECT_FLOAT_EQ(zone.x, row.zone.x);
        EXPECT_FLOAT_EQ(zone.y, row.zone.y);
        engine::DestroyImmediate(moleRoot);
        for (Bullet* b : engine::FindObjectsOfType<Bullet>()) engine::DestroyImmediate(b->gameObject());
    }
}

TEST_F(MoleTest, GoneBulletsAndBonesAreNotFollowed) {
    hw.PlaceWorm(5, true, HazardWorld::kGroundTop);
    Mole0* boneMole = PlaceMole(MoleTemplates::kBoneMole, 15);
    boneMole->Shoot();
    ASSERT_EQ(boneMole->bulletCount(), 1u);
    EXPECT_FLOAT_EQ(boneMole->TimeToActivate(kBentAt5), 1);
    EXPECT_FLOAT_EQ(boneMole->TimeToDeactivate(kBentAt5), 0);
    EXPECT_EQ(boneMole->GetDangerZone(kBentAt5), (engine::Vector2{-1, -1}));
    EXPECT_EQ(boneMole->bulletCount(), 0u);  // the empty entry was pruned

    Mole0* mole = PlaceMole(MoleTemplates::kRegularMole, 30);
    Fire(*mole, -9.99f);
    hw.Run(0.1f);  // past x = -10 it leaves the level
    EXPECT_FLOAT_EQ(mole->TimeToActivate(kBentAt5), 1);
    EXPECT_EQ(mole->GetDangerZone(kBentAt5), (engine::Vector2{-1, -1}));
}

TEST_F(MoleTest, LightingFrequencySetsAWholeRayCycle) {
    Mole0* mole = PlaceMole(MoleTemplates::kEnergoMole, 20);
    Parameter p;
    p.name = "LightingFreq";
    p.type = Parameter::Type::Float;
    p.SetValue(1.5f);
    mole->ApplyParameter(&p);
    Plasma* tpl = mole->bulletPrefab->GetComponent<Plasma>();
    ASSERT_NE(tpl, nullptr);
    EXPECT_FLOAT_EQ(tpl->rayOffTime, 1.3f);
    // Distinct pictures, so that the order in which the ray shows them can be seen.
    tpl->sprites.clear();
    for (const char* name : {"a", "b", "c"}) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        tpl->sprites.push_back(s);
    }

    mole->Shoot();
    Plasma* plasma = engine::FindObjectsOfType<Plasma>().back();
    engine::GameObject* ray = plasma->ray->gameObject();
    std::vector<float> switches;  // time of every change of the ray's state, from the shot
    std::vector<std::string> shown;
    bool on = ray->activeSelf();
    constexpr float kFrame = 0.01f, kSlack = 1e-4f;
    const float t0 = engine::Time::time();
    for (int i = 0; i < 300; ++i) {
        hw.world.engine->Frame(kFrame);
        if (ray->activeSelf() != on) {
            on = !on;
            switches.push_back(engine::Time::time() - t0);
        }
        if (on && switches.size() == 1) {
            const std::string& n = plasma->ray->sprite()->name;
            if (shown.empty() || shown.back() != n) shown.push_back(n);
        }
    }
    // Off 1.3 s from the plasma's first frame, on 0.2 s, off 1.3 s, on again. Each wait ends on the
    // first frame that reaches it, so a phase may run up to one frame long per wait.
    ASSERT_EQ(switches.size(), 3u);
    const float off1 = switches[0] - kFrame, onTime = switches[1] - switches[0], off2 = switches[2] - switches[1];
    EXPECT_GE(off1, 1.3f - kSlack);
    EXPECT_LE(off1, 1.3f + kFrame + kSlack);
    EXPECT_GE(onTime, 0.2f - kSlack);
    EXPECT_LE(onTime, 0.2f + 4 * kFrame + kSlack);
    EXPECT_GE(off2, 1.3f - kSlack);
    EXPECT_LE(off2, 1.3f + kFrame + kSlack);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "a"}));  // four pictures in the 0.2 s
}

TEST_F(MoleTest, ReachedMoleHidesAtOnceWhenIdleAndAfterTheShotWithStones) {
    BoosterTemplates::Register();
    struct Row {
        const char* what;
        float reachAt;       // seconds after activation
        float goneBy;        // about when the mole is removed, seconds after activation
        bool stones;
        bool byTank;         // the tank ride reaches it, not the worm
    };
    // Shot animation 0.8 s, then idle; the hiding animation takes 0.5 s.
    const Row rows[] = {
        {"idle", 1.5f, 2.05f, false, false},
        {"during the shot", 0.2f, 1.35f, true, false},
        {"tank, idle", 1.5f, 2.05f, false, true},
        {"tank, during the shot", 0.2f, 1.35f, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Worm* worm = hw.PlaceWorm(2, false, HazardWorld::kGroundTop);
        Mole0* mole = PlaceMole(MoleTemplates::kRegularMole, 10);
        engine::GameObject* moleObject = mole->gameObject();
        engine::Ref<engine::GameObject> alive(moleObject);
        hw.world.engine->Frame(HazardWorld::kFrame);
        mole->Activate();
        hw.Run(row.reachAt);
        engine::GameObject* tank = nullptr;
        if (row.byTank) {
            tank = engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kTank));
            tank->transform().SetPosition({10, HazardWorld::kGroundTop, 0});
            tank->SetActive(true);
        } else {
            worm->transform().SetPosition({10, HazardWorld::kGroundTop, 0});
        }
        hw.Run(row.goneBy - 0.1f - row.reachAt);
        EXPECT_NE(alive.get(), nullptr) << "removed too early";
        hw.Run(0.2f);
        EXPECT_EQ(alive.get(), nullptr) << "not removed in time";
        EXPECT_EQ(Stones()->activeSelf(), row.stones);
        engine::DestroyImmediate(moleRoot);
        engine::DestroyImmediate(worm->gameObject());
        if (tank) engine::DestroyImmediate(tank);
    }
}

TEST_F(MoleTest, MoleReachedBeforeItsCycleHidesThenComesOutShooting) {
    Worm* worm = hw.PlaceWorm(10, false, HazardWorld::kGroundTop);
    Mole0* mole = PlaceMole(MoleTemplates::kRegularMole, 10);
    mole->preDelay = 1;
    hw.Run(0.1f);  // the worm's touch hides the idle mole
    EXPECT_EQ(mole->GetComponent<engine::Armature>()->lastAnimationIndex(), Mole0::kHide);
    mole->Activate();
    hw.Run(1.6f);  // nothing listened to the hiding; the cycle starts after the pre-delay
    ASSERT_NE(engine::FindObjectOfType<Mole0>(), nullptr);
    EXPECT_EQ(mole->bulletCount(), 1u);
    EXPECT_EQ(hw.deaths, 0);
    EXPECT_TRUE(worm->gameObject()->activeSelf());
}

TEST_F(MoleTest, BoneLandsShortOfWhereTheWormStood) {
    Mole0* mole = PlaceMole(MoleTemplates::kBoneMole, 10);
    hw.PlaceWorm(10 + MoleTemplates::kMuzzleX - 10, false, -20);  // 10 units left of the throw, out of the way
    mole->Shoot();
    Bone* bone = engine::FindObjectsOfType<Bone>().back();
    const engine::Vector3 launch = bone->transform().position();
    float top = launch.y;
    for (int i = 0; i < 200; ++i) {  // 4 s
        hw.world.engine->Frame(HazardWorld::kFrame);
        top = std::max(top, bone->transform().position().y);
    }
    const engine::Vector3 end = bone->transform().position();
    EXPECT_NEAR(end.x - launch.x, -9.5f, 0.05f);
    EXPECT_NEAR(end.y, launch.y, 0.1f);
    EXPECT_NEAR(top - launch.y, Bone::maxHeight, 0.06f);
    EXPECT_TRUE(hw.Logged("3.5 4 3.5 0.178389"));
}

// The flight band lets a straight worm pass under a bullet or plasma; a bent worm is hit.
TEST_F(MoleTest, StraightWormFitsUnderTheShotsABentOneDoesNot) {
    struct Row {
        const char* tpl;
        bool bent;
        int deaths;
    };
    const Row rows[] = {
        {MoleTemplates::kRegularMole, false, 0},
        {MoleTemplates::kRegularMole, true, 1},
        {MoleTemplates::kEnergoMole, false, 0},
        {MoleTemplates::kEnergoMole, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tpl) + (row.bent ? " bent" : " straight"));
        hw.deaths = 0;
        Worm* worm = hw.PlaceWorm(5, row.bent, HazardWorld::kGroundTop);
        Mole0* mole = PlaceMole(row.tpl, 12);
        EXPECT_TRUE(mole->canStayUnbended);
        hw.world.engine->Frame(HazardWorld::kFrame);
        mole->Activate();
        hw.Run(4.5f);  // the shot leaves at 0.4 s and has passed the worm by 4.1 s; the next comes at 4.7 s
        EXPECT_EQ(hw.deaths, row.deaths);
        EXPECT_EQ(mole->bulletCount(), 1u);
        engine::DestroyImmediate(moleRoot);
        if (worm) engine::DestroyImmediate(worm->gameObject());
        for (Bullet* b : engine::FindObjectsOfType<Bullet>()) engine::DestroyImmediate(b->gameObject());
    }
}

}  // namespace
