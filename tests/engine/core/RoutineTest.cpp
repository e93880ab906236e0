/*
 * Tests what a component can put off until later: coroutines with their kinds of wait, and delayed
 * calls. Entries carry the frame number in which they were written, so a test can state the exact
 * frame in which something resumed. Frames last 0.1 s, and the waits are chosen to run out at
 * known frames. The tests also pin down what ends pending work: an explicit stop, deactivating the
 * object or destroying it, but not disabling the component.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.1f;

struct Journal : Component {
    std::vector<std::string> log;
    // Gives entries such as "end@4", where 4 is the frame count at the time of writing.
    void Note(const std::string& s) { log.push_back(s + "@" + std::to_string(Time::frameCount())); }
};

Routine Waits(Journal* j, int kind) {
    j->Note("begin");
    switch (kind) {
        case 0: co_await Seconds(0.25f); break;
        case 1: co_await RealSeconds(0.25f); break;
        case 2: co_await NextFrame(); break;
        // The log holds only "begin" while this waits, so it is the frame count that ends the
        // wait, in frame 4.
        case 3: co_await Until{[j] { return j->log.size() >= 2 || Time::frameCount() >= 4; }}; break;
    }
    j->Note("end");
}

TEST(Routine, EachWaitKindResumesOnItsFrame) {
    // Started in frame 1 (time 0.1). Seconds(0.25) is over once time reaches 0.35: frame 4.
    struct Row { int kind; std::string endFrame; bool scaled; };
    for (Row row : {Row{0, "end@4", true}, Row{1, "end@4", false}, Row{2, "end@2", true}, Row{3, "end@4", true}}) {
        // A new Engine for each row starts the frame count and the clock over, which the expected
        // "begin@1" relies on.
        Engine engine;
        auto* j = GameObject::Create("j")->AddComponent<Journal>();
        engine.Frame(kFrame);
        j->StartCoroutine(Waits(j, row.kind));
        EXPECT_EQ(j->log, std::vector<std::string>{"begin@1"}) << row.kind;  // ran inside the call
        for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
        ASSERT_EQ(j->log.size(), 2u) << row.kind;
        EXPECT_EQ(j->log[1], row.endFrame) << row.kind;
    }
}

TEST(Routine, ScaledWaitsStopWithTimeScaleRealWaitsDoNot) {
    Engine engine;
    auto* j = GameObject::Create("j")->AddComponent<Journal>();
    Time::SetTimeScale(0);
    j->StartCoroutine(Waits(j, 0));
    j->StartCoroutine(Waits(j, 1));
    for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
    // Ten frames make one second of real time, enough for the wait on RealSeconds. Scaled time has
    // stood still, so the other routine is still waiting.
    EXPECT_EQ(std::count_if(j->log.begin(), j->log.end(), [](auto& s) { return s.starts_with("end"); }), 1);
    Time::SetTimeScale(1);
}

Routine Child(Journal* j) {
    j->Note("child");
    co_await Seconds(0.2f);
    j->Note("child-end");
}

Routine Parent(Journal* j) {
    j->Note("parent");
    // The child runs at once, up to its own first wait, and the parent goes on only after the
    // child has finished.
    co_await Child(j);
    j->Note("parent-end");
}

TEST(Routine, AwaitingAnotherRoutineAndStoppingBoth) {
    Engine engine;
    auto* j = GameObject::Create("j")->AddComponent<Journal>();
    auto h = j->StartCoroutine(Parent(j));
    EXPECT_EQ(j->log, (std::vector<std::string>{"parent@0", "child@0"}));
    for (int i = 0; i < 4; ++i) engine.Frame(kFrame);
    // The child's 0.2 s are over in frame 2, and the parent resumes in that same frame rather than
    // one later.
    EXPECT_EQ(j->log.back(), "parent-end@2");

    j->log.clear();
    h = j->StartCoroutine(Parent(j));
    // Parent and awaited child are counted as two routines.
    EXPECT_EQ(engine.routines().count(), 2u);
    j->StopCoroutine(h);
    EXPECT_EQ(engine.routines().count(), 0u);  // the awaited child stopped with it
    for (int i = 0; i < 4; ++i) engine.Frame(kFrame);
    // Only "parent" and "child" were written; neither end came in the four frames after the stop.
    EXPECT_EQ(j->log.size(), 2u);
}

struct Looper : Component {
    int starts = 0, ticks = 0;
    Routine Loop() {
        ++starts;
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    // Starts a loop on each enabling without stopping an earlier one, so the number of ticks per
    // frame tells how many loops are alive.
    void OnEnable() override { StartCoroutine(Loop()); }
};

TEST(Routine, DeactivationStopsDisablingDoesNotRevivalRunsExactlyOne) {
    Engine engine;
    auto* go = GameObject::Create("bot");
    auto* l = go->AddComponent<Looper>();
    engine.Frame(kFrame);
    EXPECT_EQ(l->ticks, 1);
    l->SetEnabled(false);  // routines go on
    engine.Frame(kFrame);
    EXPECT_EQ(l->ticks, 2);
    l->SetEnabled(true);  // OnEnable starts a second one
    EXPECT_EQ(engine.routines().count(), 2u);
    go->SetActive(false);
    // Both loops are gone, including the one that had outlived the disabling: deactivating the
    // object stops whatever its components had running.
    EXPECT_EQ(engine.routines().count(), 0u);
    go->SetActive(true);  // a revival: off and on again, one routine from OnEnable
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(engine.routines().count(), 1u);
    const int before = l->ticks;
    engine.Frame(kFrame);
    // Exactly one tick in one frame: no loop from an earlier activation is left beside the new
    // one.
    EXPECT_EQ(l->ticks, before + 1);
}

struct SelfStopper : Component {
    bool after = false;
    Routine Run() {
        co_await NextFrame();
        // The call returns into the body, which runs on to the next co_await and is never resumed
        // from there, so "after" stays false.
        gameObject()->SetActive(false);  // stops this very routine while it runs
        co_await NextFrame();
        after = true;
    }
};

TEST(Routine, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<SelfStopper>();
    s->StartCoroutine(s->Run());
    for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(s->after);
    EXPECT_EQ(engine.routines().count(), 0u);
}

struct Caller : Component {
    std::vector<std::string> calls;
    void A() { calls.push_back("A@" + std::to_string(Time::frameCount())); }
    void B() { calls.push_back("B@" + std::to_string(Time::frameCount())); }
    void C() { calls.push_back("C@" + std::to_string(Time::frameCount())); }
};

TEST(DelayedCall, DueOrderCancelAndIsInvoking) {
    Engine engine;
    auto* c = GameObject::Create("c")->AddComponent<Caller>();
    c->Invoke(&Caller::B, 0.2f);
    c->Invoke(&Caller::A, 0.2f);  // same due time: scheduling order
    // Scheduled last but due first, so it fires in frame 1, ahead of B in frame 2.
    c->Invoke(&Caller::C, 0.1f);
    EXPECT_TRUE(c->IsInvoking(&Caller::A));
    c->CancelInvoke(&Caller::A);
    EXPECT_FALSE(c->IsInvoking(&Caller::A));
    // Without an argument the question covers every pending call of the component; B and C are
    // still waiting.
    EXPECT_TRUE(c->IsInvoking());
    for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"C@1", "B@2"}));
    EXPECT_FALSE(c->IsInvoking());

    // The clock stands at 0.3, so the calls fall due at 0.4, 0.6 and 0.8. Five frames reach 0.8,
    // which makes three.
    c->InvokeRepeating(&Caller::A, 0.1f, 0.2f);
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
    EXPECT_EQ(std::count_if(c->calls.begin(), c->calls.end(), [](auto& s) { return s[0] == 'A'; }), 3);
    Destroy(c->gameObject());
    // The component is gone after the first of these frames, so c must not be read from here on.
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);  // the repeating call ended with its component
}

TEST(DelayedCall, ScaledTimeStopsThem) {
    Engine engine;
    auto* c = GameObject::Create("c")->AddComponent<Caller>();
    Time::SetTimeScale(0);
    c->Invoke(&Caller::A, 0.1f);
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(c->calls.empty());
    Time::SetTimeScale(1);
    // The delay is counted in scaled time, so none of it had passed while the scale was 0, and
    // this one frame of 0.1 s covers it in full.
    engine.Frame(kFrame);
    EXPECT_EQ(c->calls.size(), 1u);
}

}  // namespace
