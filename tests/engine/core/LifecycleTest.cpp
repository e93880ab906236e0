/*
 * Pins down when the engine calls a component back, and in what order: on creation, activation,
 * enabling, destruction and scene load. Most tests hang a Recorder on an object, drive the engine
 * with Frame and compare the journal with the exact list of calls expected. Because the journal is
 * shared by the whole process, the fixture empties it before each test, and Take empties it again
 * between steps. Other tests cover lookup, the transform hierarchy, the clocks and the order in
 * which classes start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// GoogleTest builds a new fixture, and with it a new Engine, for each test. The journal outlives
// them, hence the clearing in SetUp.
struct LifecycleTest : ::testing::Test {
    Engine engine;
    void SetUp() override { Journal().clear(); }
    // Hands over the entries and empties the journal, so each comparison sees only the calls made
    // since the previous Take.
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // No frame has run yet: AddComponent itself made both calls. Start waits for the next frame,
    // and the second frame below shows that it is not repeated.
    EXPECT_EQ(Take(), (V{"r.Awake", "r.OnEnable"}));
    engine.Frame(1 / 60.f);
    EXPECT_EQ(Take(), (V{"r.Start", "r.Update"}));
    engine.Frame(1 / 60.f);
    EXPECT_EQ(Take(), (V{"r.Update"}));
}

TEST_F(LifecycleTest, DeactivationAndComponentDisablingCallBackInsideTheCall) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>();
    engine.Frame(0.01f);
    // Drops the entries of waking and of the first frame, which are not the subject here.
    Take();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The journal is read before another frame runs, which proves that the callback came from
    // within SetActive. Only the parent was switched off; the child hears of it through the
    // hierarchy.
    EXPECT_EQ(Take(), (V{"r.OnDisable"}));
    engine.Frame(0.01f);
    EXPECT_TRUE(Take().empty());  // no Update while inactive
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"r.OnEnable"}));  // Awake and Start only once
    auto* r = child->GetComponent<Recorder>();
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    // On an inactive object even Awake is held back, so a component may exist for a long time
    // without having been called at all.
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"r.Awake"}));  // disabled: Awake only
    engine.Frame(0.01f);
    // A frame passes without Start: it is owed until the component is enabled, and then comes
    // after OnEnable and before the first Update.
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    engine.Frame(0.01f);
    EXPECT_EQ(Take(), (V{"r.OnEnable", "r.Start", "r.Update"}));
}

class Spawner : public Component {
public:
    bool spawned = false;
    void Update() override {
        // Without this guard each frame would add another object and the journal would never
        // settle.
        if (spawned) return;
        spawned = true;
        auto* go = GameObject::Create("late");
        // The label is set after AddComponent has returned, so Awake and OnEnable are still
        // written under the default "r" and only later calls under "late".
        go->AddComponent<Recorder>()->label = "late";
    }
};

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    GameObject::Create("s")->AddComponent<Spawner>();
    engine.Frame(0.01f);
    EXPECT_EQ(Take(), (V{"r.Awake", "r.OnEnable"}));  // woke inside AddComponent, no Update yet
    engine.Frame(0.01f);
    EXPECT_EQ(Take(), (V{"late.Start", "late.Update"}));
}

TEST_F(LifecycleTest, DestroyAtFrameEndAndReferencesReadAbsent) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Ref<Recorder> rref(go->GetComponent<Recorder>());
    engine.Frame(0.01f);
    Take();
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    engine.Frame(0.01f);
    // Destroy only marks the object. It still gets this frame's Update, and is taken down
    // afterwards, disabled before it is destroyed.
    EXPECT_EQ(Take(), (V{"r.Update", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    // A new object reusing the freed slot is not mistaken for the old one.
    auto* other = GameObject::Create("b");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.get(), other);
}

// Takes another object down with it as it goes.
class Takedown : public Recorder {
public:
    GameObject* victim = nullptr;
    // The base class writes its entry before the victim goes, so the victim's two entries follow
    // this one directly.
    void OnDestroy() override {
        Recorder::OnDestroy();
        engine::DestroyImmediate(victim);
    }
};

// Enough children that the teardown reads ahead of the one it destroys, and one whose teardown
// destroys a sibling that is still waiting its turn.
TEST_F(LifecycleTest, DestroyChildrenGoesLastFirstAndSurvivesASiblingDestroyedOnTheWay) {
    auto* parent = GameObject::Create("p");
    parent->AddComponent<Recorder>()->label = "p";
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < 12; ++i) {
        auto* c = GameObject::Create("c", parent);
        children.emplace_back(c);
        if (i == 10) continue;  // a bare child
        Recorder* r = i == 9 ? c->AddComponent<Takedown>() : c->AddComponent<Recorder>();
        r->label = std::to_string(i);
    }
    // Child 9 was given a Takedown, which GetComponent finds through its base class, so the
    // downcast holds. Its victim, child 2, lies further down the order of destruction and is still
    // alive when 9 goes.
    static_cast<Takedown*>(children[9]->GetComponent<Recorder>())->victim = children[2].get();
    Take();
    engine.DestroyChildrenImmediate(*parent);
    V expected;
    // Last to first, with two exceptions: 10 has no Recorder and leaves no entry, and 2 goes
    // during the teardown of 9. It must not appear again when its own turn would come, between 3
    // and 1.
    for (int i : {11, 9, 2, 8, 7, 6, 5, 4, 3, 1, 0}) {
        expected.push_back(std::to_string(i) + ".OnDisable");
        expected.push_back(std::to_string(i) + ".OnDestroy");
    }
    // The sibling goes inside the destroyer's OnDestroy, after the destroyer's own entry.
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(parent->transform().childCount(), 0);
    for (const auto& c : children) EXPECT_FALSE(c);
    // Only the children go; the parent stays awake and enabled.
    EXPECT_TRUE(parent->GetComponent<Recorder>()->isActiveAndEnabled());
}

TEST_F(LifecycleTest, FindInCreationOrderAndSkipsInactiveUnlessAsked) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->AddComponent<Recorder>()->label = "a";
    b->AddComponent<Recorder>()->label = "b";
    auto* c = GameObject::Create("c");
    c->AddComponent<Recorder>()->label = "c";
    c->SetActive(false);
    auto found = FindObjectsOfType<Recorder>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->label, "a");
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(FindObjectOfType<Recorder>()->label, "a");
    EXPECT_EQ(GameObject::Find("b"), b);
    EXPECT_EQ(GameObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, TransformHierarchyComposesWorldPose) {
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c", p);
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2) and moves by (10, 0) to (10, 2).
    auto w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // With true the world pose is kept, so the local values must be recomputed as the parent drops
    // away.
    c->transform().SetParent(nullptr, true);
    EXPECT_NEAR(c->transform().position().y, 2, 1e-5);
    EXPECT_NEAR(c->transform().rotation(), 90, 1e-5);
    EXPECT_EQ(p->transform().childCount(), 0);
}

TEST_F(LifecycleTest, ClocksScaleAndFixedStepsFollowScaledTime) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    engine.Frame(0.1f);  // Start frame: fixed steps run too, after Start
    // The fixed step is 0.02 s, so 0.1 s holds five of them.
    EXPECT_EQ(c->fixed, 5);
    Time::SetTimeScale(0.5f);
    engine.Frame(0.1f);
    EXPECT_EQ(c->fixed, 5 + 2);  // 0.05 s of scaled time: two steps, 0.01 s carried
    Time::SetTimeScale(0);
    engine.Frame(0.1f);
    EXPECT_EQ(c->fixed, 7);
    EXPECT_NEAR(Time::unscaledTime(), 0.3f, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3f, 1e-6);
    // Scaled time adds up to 0.1 + 0.05 + 0 = 0.15, while the unscaled clocks above count all
    // three frames in full.
    EXPECT_NEAR(Time::time(), 0.15f, 1e-6);
    Time::SetTimeScale(1);
    engine.Frame(5.0f);  // capped at 1/3 s, at most 17 steps
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1 / 3.f, 1e-6);
    // The 0.01 s carried over plus 1/3 s is about 0.343 s, which holds 17 steps of 0.02 s.
    EXPECT_LE(c->fixed - 7, 17);
    EXPECT_EQ(Time::frameCount(), 4);
}

}  // namespace

namespace {

// The object vanishes while AddComponent is still running, so a caller must not use the pointer
// that AddComponent returns here.
struct SelfDestroyer : engine::Component {
    void Awake() override { engine::DestroyImmediate(gameObject()); }
};

TEST(LifecycleEdge, AwakeThatDestroysItsObjectAtOnceIsSafe) {
    engine::Engine engine;
    auto* go = engine::GameObject::Create("doomed");
    engine::Ref<engine::GameObject> ref(go);
    go->AddComponent<SelfDestroyer>();
    EXPECT_FALSE(ref);
    // One more frame shows that no Start or Update is still queued for the destroyed component.
    engine.Frame(0.02f);
}

}  // namespace

namespace {

// Writes entries such as "s0.3": the class number at index 1 and the object's name from index 3
// on, which is how the test below takes them apart.
template <int N>
struct Starter : Component {
    void Start() override { Journal().push_back("s" + std::to_string(N) + "." + gameObject()->name); }
};

}  // namespace

TEST_F(LifecycleTest, StartOrderRanksClassesAndKeepsCreationOrderWithinOne) {
    // Every creation order of the three classes starts them by their order; two of one class keep
    // the order in which they were created.
    std::vector<int> kinds{0, 1, 2};
    // The list starts out sorted, so next_permutation visits all six orders before it returns
    // false.
    do {
        Engine e;
        Journal().clear();
        // Starter<1> is given no order and counts as 0, which puts it between -1 and 5.
        e.SetStartOrder<Starter<0>>(-1);
        e.SetStartOrder<Starter<2>>(5);
        int n = 0;
        for (int kind : kinds)
            for (int copy = 0; copy < 2; ++copy) {
                auto* go = GameObject::Create(std::to_string(n++));
                if (kind == 0) go->AddComponent<Starter<0>>();
                if (kind == 1) go->AddComponent<Starter<1>>();
                if (kind == 2) go->AddComponent<Starter<2>>();
            }
        e.Frame(0.01f);
        const auto& j = Journal();
        ASSERT_EQ(j.size(), 6u);
        // Entries 0 and 1 must be class 0, then 2 and 3 class 1, then 4 and 5 class 2. For the
        // creation order 2, 0, 1 the journal reads s0.2, s0.3, s1.4, s1.5, s2.0, s2.1.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(j[i][1] - '0', static_cast<int>(i / 2)) << j[i];
        EXPECT_LT(std::stoi(j[0].substr(3)), std::stoi(j[1].substr(3)));
        EXPECT_LT(std::stoi(j[4].substr(3)), std::stoi(j[5].substr(3)));
    } while (std::next_permutation(kinds.begin(), kinds.end()));
}

TEST_F(LifecycleTest, SceneLoadClearsTheStartOrder) {
    engine.RegisterScene("a", [](Scene&) {}, 0);
    engine.SetStartOrder<Recorder>(3);
    EXPECT_EQ(engine.StartOrderOf(*GameObject::Create("x")->AddComponent<Recorder>()), 3);
    engine.LoadScene("a");
    engine.Frame(0.01f);
    // The order is back at the default 0, so code that relies on a start order has to set it again
    // after each scene load.
    EXPECT_EQ(engine.StartOrderOf(*GameObject::Create("y")->AddComponent<Recorder>()), 0);
}
