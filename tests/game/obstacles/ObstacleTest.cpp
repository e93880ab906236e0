// Activation by distance and pre-delay, the base queries, parameters, and the target rule.
#include <gtest/gtest.h>

#include "TestObstacle.h"
#include "game/play/Worm.h"
#include "game/race/WormBot.h"

namespace {

constexpr float kFrame = 0.02f;

// The WormBot component is all that separates a rival from the player's worm here. The target
// tests rely on that, and on the name to tell which worm was picked.
engine::GameObject* MakeWorm(const char* name, float x, bool bot) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->transform().SetPosition({x, 0, 0});
    g->AddComponent<Worm>();
    if (bot) g->AddComponent<WormBot>();
    return g;
}

// The obstacle comes back idle. The caller still has to call Activate, and fields changed before
// the first frame are in place when Start runs.
TestObstacle* MakeObstacle(float x, float distance, float preDelay = 0) {
    auto* o = engine::GameObject::Create("obstacle")->AddComponent<TestObstacle>();
    o->transform().SetPosition({x, 0, 0});
    o->activationDistance = distance;
    o->preDelay = preDelay;
    return o;
}

TEST(Obstacle, NegativeDistanceActivatesOnTheFirstFrameAfterActivateAndCyclesAfterPreDelay) {
    engine::Engine e;
    MakeWorm("worm", -100, false);
    TestObstacle* o = MakeObstacle(50, -1, 0.5f);
    e.RunFrames(10, kFrame);
    EXPECT_FALSE(o->isActivated());  // idle until the level starts

    o->Activate();
    // Activation is noticed during the next frame, whose time is one step later than the time read
    // here.
    const float activatedAt = engine::Time::time() + kFrame;
    e.Frame(kFrame);
    EXPECT_TRUE(o->isActivated());
    // 23 frames after activation make 0.46 s, just short of the 0.5 s delay. Three more make 0.52
    // s, so the start has to fall between the two checks.
    e.RunFrames(23, kFrame);
    EXPECT_TRUE(o->cycleStarts.empty());
    e.RunFrames(3, kFrame);
    ASSERT_EQ(o->cycleStarts.size(), 1u);
    // The delayed call can land only on a frame, hence a tolerance of one frame plus a little for
    // float sums.
    EXPECT_NEAR(o->cycleStarts[0] - activatedAt, 0.5f, kFrame + 1e-4f);
    e.RunFrames(50, kFrame);
    EXPECT_EQ(o->cycleStarts.size(), 1u);  // the cycle starts once
}

TEST(Obstacle, DistanceRuleHoldsFromTheExactDistanceOn) {
    struct Row {
        float wormX;
        bool activates;
    };
    // With the obstacle at 20 and a distance of 5 the limit is x = 15. A worm at 14.75 is still
    // short of it, and one at 30, already 10 units past the obstacle, activates it too, so the
    // rule looks one way only.
    for (Row r : {Row{14.75f, false}, Row{15, true}, Row{19, true}, Row{30, true}}) {
        // A new engine for each row keeps the previous row's worm from being found as the target.
        engine::Engine e;
        MakeWorm("worm", r.wormX, false);
        TestObstacle* o = MakeObstacle(20, 5);
        o->Activate();
        e.RunFrames(3, kFrame);
        EXPECT_EQ(o->isActivated(), r.activates) << "worm at " << r.wormX;
    }
}

TEST(Obstacle, ActivatesWhenTheWatchedWormArrivesAndNeverWithoutOne) {
    engine::Engine e;
    engine::GameObject* worm = MakeWorm("worm", 0, false);
    TestObstacle* o = MakeObstacle(20, 5);
    o->Activate();
    e.RunFrames(3, kFrame);
    EXPECT_FALSE(o->isActivated());
    worm->transform().SetPosition({15, 0, 0});
    e.Frame(kFrame);
    EXPECT_TRUE(o->isActivated());
    worm->transform().SetPosition({0, 0, 0});
    e.Frame(kFrame);
    EXPECT_TRUE(o->isActivated());  // never cleared

    // This engine holds no worm. A distance of -1 activates at once when there is a target, so
    // staying idle here shows that the target is required.
    engine::Engine lonely;
    TestObstacle* alone = MakeObstacle(20, -1);
    alone->Activate();
    lonely.RunFrames(3, kFrame);
    EXPECT_FALSE(alone->isActivated());
}

TEST(Obstacle, BaseQueries) {
    engine::Engine e;
    TestObstacle* o = MakeObstacle(10, -1);
    o->dangerZone = 3;
    // The zone is centred on the obstacle: 10 minus and plus half of 3 gives 8.5 to 11.5.
    EXPECT_EQ(o->GetDangerZone(), engine::Vector2(8.5f, 11.5f));
    EXPECT_EQ(o->GetDangerZone(engine::Vector2(0, 1)), engine::Vector2(8.5f, 11.5f));  // span ignored
    EXPECT_EQ(o->TimeToActivate(), -1);
    EXPECT_EQ(o->TimeToDeactivate(engine::Vector2(9, 10)), -1);
}

TEST(Obstacle, ParametersApplyOnlyAsFloatsWithTheExactName) {
    engine::Engine e;
    TestObstacle* o = MakeObstacle(0, -1, 0.25f);
    // Near misses: two names that differ by case or by a trailing space, then the right name
    // carrying an int, a bool and a text.
    const Parameter ignored[] = {Parameter::Float("predelay", 2), Parameter::Float("PreDelay ", 2),
                                 Parameter::Int("PreDelay", 2), Parameter::Bool("PreDelay", true),
                                 Parameter::Text("PreDelay", "2")};
    for (const Parameter& p : ignored) o->ApplyParameter(&p);
    o->ApplyParameter(nullptr);
    EXPECT_EQ(o->preDelay, 0.25f);
    const Parameter p = Parameter::Float("PreDelay", 2);
    o->ApplyParameter(&p);
    EXPECT_EQ(o->preDelay, 2);
}

TEST(Obstacle, TargetIsThePlayersWormWhateverTheOrder) {
    struct Row {
        std::vector<bool> bots;  // worms in creation order
        const char* expected;
        bool firstWorm;
    };
    // Every worm stands at x = 0, so position cannot decide the choice, just the creation order
    // and the bot component.
    const std::vector<Row> rows = {
        {{true, false, true}, "w1", false},
        {{false, true}, "w0", false},
        {{true, true}, "w0", false},  // only bots: the first one
        {{false, false}, "w1", false},  // the last worm without a bot wins
        {{true, false}, "w0", true},    // kinds that take the first worm found
    };
    for (const Row& r : rows) {
        engine::Engine e;
        for (size_t i = 0; i < r.bots.size(); ++i)
            MakeWorm(std::string("w").append(std::to_string(i)).c_str(), 0, r.bots[i]);
        TestObstacle* o = MakeObstacle(20, -1);
        // Start reads this flag to choose its search, so it must be set before the first frame.
        o->firstWorm = r.firstWorm;
        e.Frame(kFrame);
        ASSERT_TRUE(o->targetObject());
        EXPECT_EQ(o->targetObject()->name, r.expected);
    }
}

}  // namespace
