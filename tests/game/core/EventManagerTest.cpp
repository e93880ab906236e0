/*
 * Follows events from registration through immediate and queued delivery. TriggerEvent calls the
 * listeners at once, while QueueEvent stores the event until a frame lets the manager's updater
 * drain the queue. Listeners are either EventHandler functions or scene objects whose components
 * receive messages, and both kinds share one list per event name. The last test covers Updater
 * alone, the timer that calls a function every frame or once per period.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/core/EventManager.h"
#include "game/core/MessageReceiver.h"
#include "game/core/Updater.h"

using namespace engine;
using namespace VexoTools::Common;
using framework_test::LogCapture;

namespace {

struct EventManagerTest : ::testing::Test {
    Engine engine;
    // Built after the engine, so lines logged while the engine starts are not captured.
    LogCapture log;
    EventManager* em = nullptr;
    void SetUp() override { em = EventManager::Instance(); }
    // The static instance outlives the fixture. TearDown runs before the members are destroyed, so
    // the manager goes while the engine still exists, and the next SetUp gets one without old
    // listeners.
    void TearDown() override { EventManager::instance.reset(); }
};

// Scene-side listener that accepts only "Ping" and records its number, or -1 when the event has no
// data. Data of a type other than int would make any_cast throw.
class Receiver : public Component, public MessageReceiver {
public:
    std::vector<std::pair<std::string, int>> got;
    bool ReceiveMessage(const std::string& name, const std::any& data) override {
        if (name != "Ping") return false;
        got.emplace_back(name, data.has_value() ? std::any_cast<int>(data) : -1);
        return true;
    }
};

TEST_F(EventManagerTest, TriggerWithoutListenersAndAfterDetach) {
    // Without a list for the name, the trigger logs a line and returns false.
    EXPECT_FALSE(em->TriggerEvent("Nobody"));
    EXPECT_TRUE(log.Has("Event Manager: Event \"Nobody\" triggered has no listeners!"));

    int calls = 0;
    EventHandler h([&](const std::any&) { ++calls; });
    ASSERT_TRUE(em->AddListener(h, "E"));
    EXPECT_TRUE(em->DetachListener(h, "E"));
    EXPECT_FALSE(em->DetachListener(h, "E"));
    EXPECT_TRUE(em->TriggerEvent("E"));  // the list exists, empty
    EXPECT_EQ(calls, 0);

    // Drops the list itself, not just its entries, so the next trigger reports false again.
    em->DetachListeners("E");
    EXPECT_FALSE(em->TriggerEvent("E"));
}

TEST_F(EventManagerTest, RegistrationFailuresAndDuplicates) {
    // One message serves all three refusals: an empty handler, a null object and an empty event
    // name.
    const std::string missing = "Event Manager: AddListener failed due to no listener or event name specified.";
    EXPECT_FALSE(em->AddListener(EventHandler(), "E"));
    EXPECT_FALSE(em->AddListener(static_cast<GameObject*>(nullptr), "E"));
    EXPECT_FALSE(em->AddListener(EventHandler([](const std::any&) {}), ""));
    EXPECT_EQ(log.Count(missing), 3);
    EXPECT_FALSE(em->TriggerEvent("E"));  // nothing was registered

    int calls = 0;
    EventHandler h([&](const std::any&) { ++calls; });
    EXPECT_TRUE(em->AddListener(h, "E"));
    EXPECT_FALSE(em->AddListener(EventHandler(h), "E"));  // a copy is the same listener
    EXPECT_TRUE(log.Has("Event Manager: Listener: EventHandler is already in list for event: E"));
    EXPECT_TRUE(em->AddListener(EventHandler([&](const std::any&) { calls += 10; }), "E"));
    em->TriggerEvent("E");
    // 1 + 10: each listener ran once. Had the refused copy been added, the sum would be 12.
    EXPECT_EQ(calls, 11);

    auto* go = GameObject::Create("Listener");
    EXPECT_TRUE(em->AddListener(go, "E"));
    EXPECT_FALSE(em->AddListener(go, "E"));
    EXPECT_TRUE(log.Has("Event Manager: Listener: GameObject is already in list for event: E"));
}

TEST_F(EventManagerTest, SceneObjectsGetTheMessageWithItsDataInOrder) {
    auto* a = GameObject::Create("A");
    auto* ra = a->AddComponent<Receiver>();
    auto* plain = GameObject::Create("Plain");  // no receiver: skipped silently
    auto* gone = GameObject::Create("Gone");
    gone->AddComponent<Receiver>();
    int handled = 0;
    ASSERT_TRUE(em->AddListener(a, "Ping"));
    ASSERT_TRUE(em->AddListener(plain, "Ping"));
    ASSERT_TRUE(em->AddListener(gone, "Ping"));
    // The second argument is the name the dispatch log prints for this handler.
    ASSERT_TRUE(em->AddListener(EventHandler([&](const std::any& d) { handled = std::any_cast<int>(d); }, "counter"), "Ping"));
    // Destroyed at once rather than at the end of a frame, so the list holds a dead object when
    // the event fires.
    DestroyImmediate(gone);

    EXPECT_TRUE(em->TriggerEvent("Ping", 7));
    ASSERT_EQ(ra->got.size(), 1u);
    EXPECT_EQ(ra->got[0].second, 7);
    EXPECT_EQ(handled, 7);
    // Plain is logged although nothing on it takes the message, while the destroyed object leaves
    // no line. Comparing the whole log also proves that no warning was written.
    const std::vector<std::string> expected{"Trigger event Ping at A", "Trigger event Ping at Plain", "Trigger event Ping at counter"};
    EXPECT_EQ(log.lines, expected);
}

TEST_F(EventManagerTest, ListenersMayDetachDuringDispatch) {
    std::vector<std::string> calls;
    // Declared empty so the first lambda can capture it by reference; it gets its function before
    // either listener is added.
    EventHandler second;
    EventHandler first([&](const std::any&) {
        calls.push_back("first");
        em->DetachListener(second, "E");
        // Removes the whole list while it is being walked, a harder case than dropping one entry.
        em->DetachListeners("E");
    });
    second = EventHandler([&](const std::any&) { calls.push_back("second"); });
    em->AddListener(first, "E");
    em->AddListener(second, "E");
    EXPECT_TRUE(em->TriggerEvent("E"));
    // The lists are walked as they stood when the event was triggered.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(em->TriggerEvent("E"));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventManagerTest, QueueIsDeliveredByTheUpdaterWithinTheFrameLimit) {
    // An event nobody listens to is refused when queued, not kept for a later listener.
    EXPECT_FALSE(em->QueueEvent("Nobody", {}));
    EXPECT_TRUE(log.Has("EventManager: QueueEvent failed due to no listeners for event: Nobody"));

    std::vector<int> got;
    em->AddListener(EventHandler([&](const std::any& d) { got.push_back(std::any_cast<int>(d)); }), "Q");
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(em->QueueEvent("Q", i));
    EXPECT_TRUE(got.empty());  // nothing is delivered before a frame

    em->LimitQueueProcesing = true;
    // Each delivered event adds the frame's 0.02 s to the tally, not real time, which makes the
    // counts per frame exact.
    em->QueueProcessTime = 0.05f;
    std::vector<size_t> perFrame;
    for (int f = 0; f < 4; ++f) {
        const size_t before = got.size();
        engine.Frame(0.02f);
        perFrame.push_back(got.size() - before);
    }
    // The bound is checked before each event: 0, 0.02 and 0.04 pass, 0.06 waits.
    EXPECT_EQ(perFrame, (std::vector<size_t>{3, 3, 1, 0}));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    em->LimitQueueProcesing = false;
    for (int i = 0; i < 20; ++i) em->QueueEvent("Q", i);
    engine.Frame(0.02f);
    // The 7 from before plus all 20 in a single frame, since no limit applies.
    EXPECT_EQ(got.size(), 27u);
}

TEST_F(EventManagerTest, EventsQueuedFromOtherThreadsArriveOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    int delivered = 0;
    bool offThread = false;
    em->AddListener(EventHandler([&](const std::any&) {
        // Plain variables are enough here because delivery is expected on the main thread alone;
        // the accepted counter is atomic since the workers raise it.
        ++delivered;
        if (std::this_thread::get_id() != mainThread) offThread = true;
    }), "T");
    constexpr int kThreads = 4, kEach = 250;
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (em->QueueEvent("T", i)) ++accepted;
        });
    // These frames run while the workers may still be queueing, so adding and draining can
    // overlap.
    for (int f = 0; f < 5; ++f) engine.Frame(0.02f);
    for (auto& t : threads) t.join();
    // Whatever was queued after the last of those frames is delivered here, once no worker can add
    // more. The total must be 4 x 250 = 1000.
    engine.Frame(0.02f);
    EXPECT_EQ(accepted.load(), kThreads * kEach);
    EXPECT_EQ(delivered, kThreads * kEach);
    EXPECT_FALSE(offThread);
    EXPECT_EQ(em->queuedCount(), 0u);
}

TEST_F(EventManagerTest, AFailingListenerFreezesTheGameAndTheQueueGoesOn) {
    int after = 0;
    em->AddListener(EventHandler([](const std::any&) { throw std::runtime_error("boom"); }), "Bad");
    em->AddListener(EventHandler([&](const std::any&) { ++after; }), "Good");
    // Queued ahead of "Good", so the later count of 1 shows that the exception did not stop the
    // drain.
    em->QueueEvent("Bad", {});
    em->QueueEvent("Good", {});
    engine.Frame(0.02f);
    EXPECT_EQ(after, 1);
    // A time scale of 0 is how the failure freezes the game.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(log.Has("Error while Dequeue"));
    EXPECT_TRUE(log.Has("Event: Bad"));
    EXPECT_TRUE(log.Has("Exception boom"));
    EXPECT_TRUE(log.Has("Exception std::runtime_error: boom"));
    EXPECT_TRUE(log.Has("Count 1"));
}

TEST_F(EventManagerTest, ManagerAndItsUpdaterSurviveSceneLoads) {
    SceneManager::Register("Next", [](Scene&) {}, 1);
    int got = 0;
    em->AddListener(EventHandler([&](const std::any&) { ++got; }), "S");
    SceneManager::LoadScene("Next");
    engine.Frame(0.02f);
    EXPECT_EQ(EventManager::Instance(), em);
    // The updater lives on its own object. If a load destroyed it, the manager would still accept
    // events but nothing would deliver them.
    EXPECT_NE(GameObject::Find("EventManagerUpdater"), nullptr);
    em->QueueEvent("S", {});
    engine.Frame(0.02f);
    EXPECT_EQ(got, 1);
}

// Target for member-function handlers; it counts the calls that reach it.
class HandlerOwner : public Component {
public:
    int calls = 0;
    void Hit(const std::any&) { ++calls; }
};

TEST_F(EventManagerTest, HandlersBoundToAnObjectCompareByMethodAndStopWithIt) {
    auto* owner = GameObject::Create("Owner")->AddComponent<HandlerOwner>();
    EXPECT_TRUE(em->AddListener(EventHandler::Bind(owner, &HandlerOwner::Hit), "B"));
    // A second Bind to the same object and method equals the first, whereas two separate lambdas
    // count as different listeners.
    EXPECT_FALSE(em->AddListener(EventHandler::Bind(owner, &HandlerOwner::Hit), "B"));
    em->TriggerEvent("B");
    EXPECT_EQ(owner->calls, 1);
    // owner dangles after this, so its counter is not read again.
    DestroyImmediate(owner->gameObject());
    // Still true, because the result tells that a list exists, not that a listener ran.
    EXPECT_TRUE(em->TriggerEvent("B"));  // no call into the destroyed component
}

// ---- Updater -------------------------------------------------------------------------------

TEST(UpdaterTest, PeriodSpacesTheCallsAndSurvivesLoads) {
    Engine engine;
    SceneManager::Register("Next", [](Scene&) {}, 1);
    int every = 0, periodic = 0;
    // Period 0 means a call every frame, and an empty name falls back to "Updater".
    Updater* each = Updater::CreateUpdater([&] { ++every; }, "", 0);
    Updater* half = Updater::CreateUpdater([&] { ++periodic; }, "Half", 0.5f);
    EXPECT_EQ(each->gameObject()->name, "Updater");
    EXPECT_EQ(half->timer, 0.5f);  // the period moved the timer from 0
    // Frames of 1/64 s add up exactly: the half-second updater runs twice a second.
    engine.RunFrames(128, 1.0f / 64.0f);
    EXPECT_EQ(every, 128);
    // 128 frames of 1/64 s are 2 s, which holds four half-second periods.
    EXPECT_EQ(periodic, 4);

    SceneManager::LoadScene("Next");
    engine.Frame(1.0f / 64.0f);
    // The frame after the load adds one call to the 128, so the updater went on without a gap.
    EXPECT_EQ(every, 129);
    EXPECT_NE(GameObject::Find("Half"), nullptr);

    // A new period shifts the pending wait by the difference.
    const float before = half->timer;
    half->SetPeriod(1.5f);
    EXPECT_FLOAT_EQ(half->timer, before + 1.0f);
    EXPECT_EQ(half->Period(), 1.5f);
    // Calls the function at once, whatever wait is left on the timer.
    half->ExecuteNow();
    EXPECT_EQ(periodic, 5);
}

}  // namespace
