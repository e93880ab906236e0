// The bot worm: its decision per branch at full skill, the merge, the gated tap, the fading error
// level and its routine's life across deaths, disabling and the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Conveyor.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Rock.h"
#include "game/race/WormBot.h"
#include "tests/game/obstacles/HazardWorld.h"

using Type = AIDecision::DecisionType;

// Lets the tests drive a single tap or a single round of decisions without running the bot's whole
// routine. TapTimer returns a reference, so a test can read the gate and also reset it to zero.
struct WormBotAccess {
    static void Tap(WormBot& b) { b.Tap(); }
    static float& TapTimer(WormBot& b) { return b.tapTimer; }
    static engine::Routine Handle(WormBot& b, const std::vector<AIDecision>& list) { return b.HandleDecisions(list); }
};

namespace {

// A hazard of kind K whose answers the test sets; its own cycle never runs.
template <class K>
class Stub : public K {
public:
    engine::Vector2 zone{0, 0};
    float timeToActivate = 1;
    void Start() override {}
    void Update() override {}
    void FixedUpdate() override {}
    void OnDisable() override {}
    // The body span is ignored, so the bot gets the same zone whatever pose it asks about, and a
    // row's result depends on its own numbers only.
    engine::Vector2 GetDangerZone(Obstacle::BodySpan) override { return zone; }
    float TimeToActivate(Obstacle::BodySpan) override { return timeToActivate; }
};

// StubDraw takes no argument and holds no state, so the value it returns has to live outside it.
// Set this before each tap whose outcome matters.
float g_draw = 0;  // what the stub generator returns
float StubDraw() { return g_draw; }

class WormBotTest : public testing::Test {
protected:
    // The worm at (x, 0) with its bot; one frame starts both (the bot then waits for `active`).
    void AddBot(float x, bool bent = false) {
        worm = hw.PlaceWorm(x, bent);
        bot = worm->gameObject()->AddComponent<WormBot>();
        bot->worm = worm;
        hw.e().Frame(HazardWorld::kFrame);
        // Placed again after the frame, so the tests start from exactly x and height 0 whatever
        // the first frame did to the worm.
        worm->transform().SetPosition({x, 0, 0});
    }
    // Runs no frame itself. Hazards made before AddBot are in the list the bot gathers when it
    // starts; those made afterwards are handed to it directly by the test.
    template <class K = Obstacle>
    Stub<K>* Hazard(float x, engine::Vector2 zone, float tta = 1, bool flatIsSafe = false) {
        auto* g = engine::GameObject::Create("hazard");
        g->transform().SetPosition({x, 0, 0});
        auto* o = g->AddComponent<Stub<K>>();
        o->zone = zone;
        o->timeToActivate = tta;
        o->canStayUnbended = flatIsSafe;
        return o;
    }
    // A belt that holds worm `w`, stopped or running.
    Conveyor* Belt(Worm* w, bool running, float offTime, float onTime, float speed) {
        // The times and the speed are set before the frame that starts the belt, so its start
        // already sees them.
        auto* c = engine::GameObject::Create("belt")->AddComponent<Conveyor>();
        c->offTime = offTime;
        c->onTime = onTime;
        c->speed = speed;
        hw.e().Frame(HazardWorld::kFrame);
        // The contact is reported by hand rather than by the physics, so the belt holds `w`
        // wherever the two stand.
        c->OnTriggerEnter2D(w->unbentCollider->GetComponent<engine::Collider2D>());
        if (running) {
            c->DoActivate();
            hw.e().Frame(HazardWorld::kFrame);
        }
        return c;
    }
    // Sets the pose without a tap, so the worm neither steps nor uses up a remembered tap. The
    // appearance is applied afterwards to bring the rest of the worm in line with the flag.
    void Bend(bool bent) {
        worm->isBent = bent;
        worm->ApplyAppearance();
    }

    HazardWorld hw;
    Worm* worm = nullptr;
    WormBot* bot = nullptr;
};

// At full skill (speed 1): c = 0.1, T = 0.2, the bot crawls at 2.5 units per second. The worm
// stands at x = 10; straight, its body is (9.25, 10.75).
TEST_F(WormBotTest, EveryBranchAtFullSkill) {
    struct Row {
        // The marker the decision reports in its `point`. It tells which branch answered, which
        // type and time alone can't: markers 1 and 4 both answer anythig and differ only in the
        // source of their time.
        int point;
        engine::Vector2 zone;
        float tta;
        bool flatIsSafe;
        bool bent;
        int belt;  // 0 none, 1 a stopped belt under the worm (off 3 s), 2 a running one (on 4 s, 0.5 u/s)
        Type type;
        float time;
    };
    const float inf = std::numeric_limits<float>::max();
    // The times can be worked out by hand. For marker 9 the gap is 12 - 10.75 = 1.25, which takes
    // 0.5 s at 2.5 units per second, so 2 - 0.5 = 1.5 s are left. For marker 7 the worm's rear has
    // 10.5 - 9.25 = 1.25 to cover, hence 0.5 s. The 0.8 of marker 8 is 1 - T.
    const std::vector<Row> rows = {
        {1, {5, 6}, 1, false, false, 0, Type::anythig, 5},
        {4, {5, 6}, 1, false, false, 1, Type::anythig, 3},
        {2, {8.9f, 9.1f}, 0.1f, false, false, 2, Type::crawlOrDie, 4},
        {3, {5, 6}, 1, false, false, 2, Type::anythig, 1},
        {3, {8.9f, 9.1f}, 0.3f, false, false, 2, Type::anythig, 0.3f},  // a close gap, but time enough
        {7, {9.5f, 10.5f}, 0.1f, false, false, 0, Type::crawlOrDie, 0.5f},
        {5, {9.5f, 10.5f}, 0.1f, true, true, 0, Type::duckOrDie, 0.1f},
        {6, {9.5f, 10.5f}, 0.1f, true, false, 0, Type::stayOrDie, 0.1f},
        {85, {9.5f, 10.5f}, 0.3f, false, false, 0, Type::crawlOrDie, 0.1f},
        {8, {9.5f, 10.5f}, 1, false, false, 0, Type::anythig, 0.8f},
        {8, {9.5f, 10.5f}, 0.3f, true, false, 0, Type::anythig, 0.1f},
        {9, {12, 13}, 2, false, false, 0, Type::anythig, 1.5f},
        {10, {12, 13}, 1, false, false, 0, Type::anythig, 0.5f},
        {10, {12, 13}, 1, true, false, 0, Type::anythig, 1},
        {10, {11, 12}, 0.5f, true, false, 0, Type::anythig, 0.5f},  // close, but flat is safe and time enough
        {11, {11, 12}, 0.1f, false, false, 0, Type::stayOrDie, 0.1f},
        {4, {5, 6}, 1, false, false, 3, Type::anythig, inf},  // a belt holds another worm only
    };
    AddBot(10);
    for (const Row& r : rows) {
        SCOPED_TRACE("marker " + std::to_string(r.point));
        Bend(r.bent);
        std::vector<engine::GameObject*> made;
        if (r.belt == 1) made.push_back(Belt(worm, false, 3, 4, 0.5f)->gameObject());
        if (r.belt == 2) made.push_back(Belt(worm, true, 3, 4, 0.5f)->gameObject());
        if (r.belt == 3) {
            // The second worm stands 30 units away, so its belt exists in the world but must not
            // count for the bot's worm: the time stays at the largest float, not the belt's 3 s.
            Worm* other = hw.PlaceWorm(40, false);
            made.push_back(other->gameObject());
            made.push_back(Belt(other, false, 3, 4, 0.5f)->gameObject());
        }
        // Belt runs one or two frames, and a running belt may carry the worm in them. The expected
        // times hold only at x = 10.
        worm->transform().SetPosition({10, 0, 0});
        auto* o = Hazard(10, r.zone, r.tta, r.flatIsSafe);
        made.push_back(o->gameObject());
        // Asked directly: the bot isn't active, so its routine is still waiting and makes no
        // decision of its own in between.
        const AIDecision d = bot->MakeDecisionAboutObstacle(o);
        EXPECT_EQ(d.point, r.point);
        EXPECT_EQ(d.type, r.type);
        // The tolerance is 1e-5 up to one second and grows with the time above that, so for 5 s it
        // is 5e-5. This also keeps the check meaningful for the row that expects the largest
        // float.
        EXPECT_NEAR(d.minTime, r.time, 1e-5f * std::max(1.0f, r.time));
        EXPECT_EQ(d.obstacle.get(), o);
        // The bot keeps the hazard's own time to activate here, even where the decision's time is
        // another one, such as 0.5 against 0.1 for marker 7.
        EXPECT_FLOAT_EQ(bot->dangerTime, r.tta);
        // Destroyed at once rather than at the end of a frame, because a belt or hazard left over
        // would take part in the next row.
        for (engine::GameObject* g : made) engine::DestroyImmediate(g);
    }
}

TEST_F(WormBotTest, DecisionLinesAndTheDiagnostic) {
    AddBot(10);
    // Logging is on for the direct call only. TestObstacle then has to write its lines with `log`
    // off, and must leave it off.
    bot->log = true;
    auto* o = Hazard(12, {12, 13}, 1);
    o->gameObject()->name = "axe";
    bot->MakeDecisionAboutObstacle(o);
    // TestObstacle takes no argument; it works on the hazard stored here.
    bot->obstacle = o;
    bot->log = false;
    bot->TestObstacle();
    EXPECT_FALSE(bot->log);
    const float big = std::numeric_limits<float>::max();
    const std::string bigText = engine::Log::FloatText(big);
    // With no belt, both conveyor times are the largest float. The distance is 12 - 10.75 = 1.25,
    // and the decision's 0.5 is 1 - 1.25 / 2.5, with marker 10 at the end.
    const std::vector<std::string> lines = {"12 13 (9.25, 10.75) 1 | axe", "Conveyors: " + bigText + " " + bigText + " | axe",
                                            "False False  | axe", "Dist to dz 1.25 (1)", "Decision: anythig 0.5 10"};
    // The first four lines appear once for each of the two calls, while the line with the decision
    // appears once in all.
    for (const std::string& line : lines)
        EXPECT_EQ(hw.world.LogCount(line), line.rfind("Decision", 0) == 0 ? 1 : 2) << line;
}

TEST_F(WormBotTest, MergeTakesTheEarliestTimeAndCombinesTypes) {
    AddBot(10);
    // Builds decisions with only a type and a time, and no obstacle, as the expected plans depend
    // on nothing else.
    auto list = [](std::vector<std::pair<Type, float>> items) {
        std::vector<AIDecision> out;
        for (auto [t, m] : items) {
            AIDecision d;
            d.type = t;
            d.minTime = m;
            out.push_back(d);
        }
        return out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        std::vector<std::pair<Type, float>> items;
        Type type;
        float time;
    };
    // The smallest time wins and is kept within 0.05 to 0.2, so 0 and -3 give 0.05, while infinity
    // or an empty list gives 0.2. A time that is not a number is passed over: beside 0.15 it
    // leaves 0.15. For the type, anythig yields to the others, stayOrDie together with crawlOrDie
    // or duckOrDie gives oneTap, and between crawlOrDie and duckOrDie the first in the list stays.
    const std::vector<Row> rows = {
        {{{Type::stayOrDie, 0.15f}, {Type::crawlOrDie, 0.05f}}, Type::oneTap, 0.05f},
        {{{Type::crawlOrDie, 0.1f}, {Type::stayOrDie, 0.1f}, {Type::duckOrDie, 0.1f}}, Type::oneTap, 0.1f},
        {{{Type::duckOrDie, 0.1f}, {Type::anythig, 0.1f}, {Type::stayOrDie, 0.1f}}, Type::oneTap, 0.1f},
        {{{Type::crawlOrDie, 0.1f}, {Type::duckOrDie, 0.1f}}, Type::crawlOrDie, 0.1f},
        {{{Type::duckOrDie, 0.1f}, {Type::crawlOrDie, 0.1f}}, Type::duckOrDie, 0.1f},
        {{{Type::anythig, 0.1f}, {Type::stayOrDie, 0.1f}, {Type::stayOrDie, 0.1f}}, Type::stayOrDie, 0.1f},
        {{}, Type::anythig, 0.2f},
        {{{Type::anythig, 0}}, Type::anythig, 0.05f},
        {{{Type::anythig, -3}}, Type::anythig, 0.05f},
        {{{Type::anythig, inf}}, Type::anythig, 0.2f},
        {{{Type::anythig, nan}}, Type::anythig, 0.2f},
        {{{Type::anythig, nan}, {Type::anythig, 0.15f}}, Type::anythig, 0.15f},
        {{{Type::anythig, 5}, {Type::anythig, 0.12f}}, Type::anythig, 0.12f},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const WormBot::Plan p = bot->Merge(list(rows[i].items));
        EXPECT_EQ(p.type, rows[i].type) << "row " << i;
        EXPECT_FLOAT_EQ(p.time, rows[i].time) << "row " << i;
    }
}

TEST_F(WormBotTest, DuckTapsOnlyABentWormAndEndsAtOnce) {
    AIDecision duck;
    duck.type = Type::duckOrDie;
    duck.minTime = 0.1f;
    const std::vector<AIDecision> list{duck};
    AddBot(10);
    for (bool bent : {false, true}) {
        Bend(bent);
        // The gate is opened for each pose, so a missing tap can only come from the pose and not
        // from the timer.
        WormBotAccess::TapTimer(*bot) = 0;
        worm->taps = 0;
        // Starting a routine runs it up to its first wait. One that ends without waiting is gone
        // when StartCoroutine returns, so the count must be unchanged.
        const size_t before = hw.e().routines().count();
        bot->StartCoroutine(WormBotAccess::Handle(*bot, list));
        EXPECT_EQ(hw.e().routines().count(), before) << "duck ends at once";
        EXPECT_EQ(worm->taps, bent ? 1 : 0) << bent;
    }
}

TEST_F(WormBotTest, GatedTap) {
    AddBot(10);
    // Leaves room for two pending taps and a new one. A tap that failed to drop the pending ones
    // would show 3 instead of 1.
    worm->maxRememberTaps = 3;
    bot->random01 = &StubDraw;
    // A missed tap drops what was pending and leaves the timer, so the next frame may try again.
    bot->stupidity = 0.5f;
    worm->taps = 2;
    // At an error level of 0.5 a draw of 0 is a miss, and the draw of 1 further down is a hit.
    g_draw = 0;
    WormBotAccess::Tap(*bot);
    EXPECT_EQ(worm->taps, 0);
    EXPECT_EQ(WormBotAccess::TapTimer(*bot), 0);
    g_draw = 1;
    worm->taps = 2;
    WormBotAccess::Tap(*bot);
    EXPECT_EQ(worm->taps, 1) << "pending taps are dropped before each tap";
    EXPECT_FLOAT_EQ(WormBotAccess::TapTimer(*bot), 0.1f);
    WormBotAccess::Tap(*bot);
    EXPECT_EQ(worm->taps, 1) << "the timer holds the next tap back";

    // Speed 0.7 spaces the taps 1.44 to 1.76 cool-down units apart.
    bot->stupidity = 0;
    // With the error level at 0, a draw of 0 no longer counts as a miss, so the same stub can now
    // give the low end of the spacing.
    bot->speed = 0.7f;
    for (float draw : {0.0f, 1.0f}) {
        g_draw = draw;
        // Without this reset the timer left by the previous tap would hold the next one back and
        // the old value would be read again.
        WormBotAccess::TapTimer(*bot) = 0;
        WormBotAccess::Tap(*bot);
        const float timer = WormBotAccess::TapTimer(*bot);
        // The two draws give the ends of the range, 0.01636 to either side of 0.16. At speed 1 the
        // timer was a plain 0.1.
        EXPECT_NEAR(timer, draw == 0 ? 0.14364f : 0.17636f, 1e-4f);
        EXPECT_GE(timer, 0.1436f);
        EXPECT_LE(timer, 0.1764f);
    }
}

TEST_F(WormBotTest, ErrorLevelFadesTowardsTheFinish) {
    // Built by hand instead of with AddBot, which runs a frame: the error level and the target
    // distance must be set before the bot starts, as the level it starts with is the maximum it
    // fades from.
    Worm* w = hw.PlaceWorm(0, false);
    auto* b = w->gameObject()->AddComponent<WormBot>();
    b->worm = w;
    b->stupidity = 0.8f;
    b->targetDist = 20;
    // The level is 0.8 * (1 - x / 20), held between 0 and the maximum: 0.4 at x = 10, 0 past the
    // finish and 0.8 behind the start. The last row comes after a level of 0, so it also shows
    // that each value is worked out from the maximum and not from the level before.
    for (auto [x, expected] : std::vector<std::pair<float, float>>{{0, 0.8f}, {10, 0.4f}, {25, 0}, {-3, 0.8f}}) {
        w->transform().SetPosition({x, 0, 0});
        hw.e().Frame(HazardWorld::kFrame);
        EXPECT_FLOAT_EQ(b->stupidity, expected) << x;
    }
}

TEST_F(WormBotTest, JudgesMolesEverywhereAndOnlyHazardKindsNearby) {
    auto* farMole = Hazard<Mole0>(60, {60, 61}, 1);
    auto* nearAxe = Hazard<Axe>(13, {13, 14}, 1);
    Hazard<Axe>(16, {16, 17}, 1);       // 6 units ahead: not near
    Hazard<Rock>(12, {12, 13}, 1);      // rocks get no decision
    Hazard<Obstacle>(11, {11, 12}, 1);  // nor do other kinds
    // Added last, because the bot lists the hazards that exist when it starts.
    AddBot(10);
    // All five stay listed, whatever their kind or distance. The choice is made in Judge, each
    // time it runs.
    EXPECT_EQ(bot->obstacles.size(), 5u);
    EXPECT_EQ(hw.world.LogCount("Found 5 obstacles"), 1);
    bot->Judge();
    ASSERT_EQ(bot->decisions.size(), 2u);
    EXPECT_EQ(bot->decisions[0].obstacle.get(), farMole);
    EXPECT_EQ(bot->decisions[1].obstacle.get(), nearAxe);
}

TEST_F(WormBotTest, PrunesOnlyAtStart) {
    Hazard(5, {5, 6}, 1);  // behind at start: gone for good
    auto* ahead = Hazard(12, {12, 13}, 1);
    // Made after `ahead`, but its zone starts at 11 against 12, so the choice below can't come
    // from the order of creation.
    auto* first = Hazard(11, {11, 11.5f}, 1);
    auto* mole = Hazard<Mole0>(20, {-1, -1}, 1);  // no bullet in flight yet: the zone a mole then answers
    AddBot(10);
    // The line counts what was found before pruning; three of the four remain.
    EXPECT_EQ(hw.world.LogCount("Found 4 obstacles"), 1);
    ASSERT_EQ(bot->obstacles.size(), 3u);
    EXPECT_EQ(bot->obstacles[2].get(), mole) << "a mole is kept for its bullets to come";
    EXPECT_EQ(bot->obstacle.get(), first) << "the zone that starts first";
    // Passed later, the hazards stay listed.
    bot->active = true;
    // Beyond both zones, which end at 13 and 11.5. The half second then gives the running bot time
    // to judge them, and they must still be listed.
    worm->transform().SetPosition({14, 0, 0});
    hw.Run(0.5f);
    ASSERT_EQ(bot->obstacles.size(), 3u);
    EXPECT_EQ(bot->obstacles[0].get(), ahead);
}

TEST_F(WormBotTest, RevivalRunsExactlyOneFreshRoutine) {
    // Taken before the worm and the bot exist, so the later counts are measured against a world
    // without the bot's routine.
    const size_t others = hw.e().routines().count();
    AddBot(10);
    bot->active = true;
    hw.Run(0.2f);
    EXPECT_GT(worm->transform().position().x, 10) << "crawls with nothing in the way";
    const float x = worm->transform().position().x;
    // Death and revival in one call, as the race level revives a worm.
    worm->gameObject()->SetActive(false);
    // Deactivating the object ends its routines at once, so nothing of the old life can act beside
    // the new routine.
    EXPECT_EQ(hw.e().routines().count(), others);
    worm->gameObject()->SetActive(true);
    EXPECT_EQ(hw.e().routines().count(), others + 1);
    // Cleared so that neither a gate nor a tap from before the death can decide what the next two
    // frames show.
    WormBotAccess::TapTimer(*bot) = 0;
    worm->taps = 0;
    hw.e().Frame(HazardWorld::kFrame);
    EXPECT_EQ(worm->taps, 0) << "the fresh routine waits a frame, then gathers";
    hw.e().Frame(HazardWorld::kFrame);
    EXPECT_EQ(worm->taps, 1) << "acts again without waiting for a new start";
    EXPECT_EQ(hw.e().routines().count(), others + 2) << "one routine and the decisions it awaits";
    hw.Run(0.2f);
    EXPECT_GT(worm->transform().position().x, x);
    // Disabled and enabled again without a death: the running routine makes way for the new one.
    bot->SetEnabled(false);
    bot->SetEnabled(true);
    // The count falls from two to one: the old routine and the decisions it was awaiting are both
    // gone, and only the fresh one is left.
    EXPECT_EQ(hw.e().routines().count(), others + 1);
}

TEST_F(WormBotTest, DisabledAtTheFlagIdlesButItsRoutineGoesOn) {
    AddBot(10);
    // The finish is put at the worm's own place. At x = 10 the worm is no longer short of it and
    // the routine idles; moved back to 9.75 it is short again and crawls.
    bot->targetDist = 10;
    bot->active = true;
    // Disabling the component leaves its routine running, unlike deactivating the whole object,
    // which ends it.
    bot->SetEnabled(false);
    hw.Run(0.3f);
    EXPECT_FLOAT_EQ(worm->transform().position().x, 10);
    worm->transform().SetPosition({9.75f, 0, 0});  // a straight worm's grid place
    hw.Run(0.3f);
    EXPECT_GT(worm->transform().position().x, 9.75f) << "a disabled component's routine still runs";
}

// A component ordered before the bot configures it and makes the hazard it will find.
class BotSetup : public engine::Component {
public:
    engine::Ref<WormBot> bot;
    // Runs in the same frame as the bot's own start but before it, so the bot takes 0.6 as its
    // maximum and finds the hazard made here.
    void Start() override {
        bot->stupidity = 0.6f;
        auto* g = engine::GameObject::Create("made");
        g->transform().SetPosition({12, 0, 0});
        g->AddComponent<Stub<Axe>>()->zone = {12, 13};
    }
};

TEST(WormBotStartOrder, ConfiguredByAnEarlierComponent) {
    HazardWorld hw;
    // The lower number starts first. In the opposite order the bot would start with its own
    // default level and list no hazard.
    hw.e().SetStartOrder<BotSetup>(0);
    hw.e().SetStartOrder<WormBot>(1);
    Worm* w = hw.PlaceWorm(0, false);
    auto* bot = w->gameObject()->AddComponent<WormBot>();  // created first, starts second
    bot->worm = w;
    engine::GameObject::Create("setup")->AddComponent<BotSetup>()->bot = bot;
    hw.e().Frame(HazardWorld::kFrame);
    EXPECT_FLOAT_EQ(bot->stupidity, 0.6f) << "at x = 0 the error level is the maximum";
    EXPECT_EQ(bot->obstacles.size(), 1u);
    EXPECT_EQ(hw.world.LogCount("Found 1 obstacles"), 1);
}

}  // namespace
