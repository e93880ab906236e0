/*
 * Plays animator states on a simulated clock and checks when their callbacks fire. The fixture
 * builds a countdown: a holder object counts, and a separate panel carries the Animator and a
 * Label that its track scales. Activating the panel starts the entry state, RunFrames advances it
 * in steps of 0.1 s, and the Next callback calls back into the counter, which finally switches the
 * panel off. The counter sits outside the panel, so hiding the panel leaves it active.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// The events of Count are listed out of time order, 3, 1, 2, 4, so firing them in file order would
// fail the frame check.
constexpr const char* kCountdown = R"({
  "version": 1, "kind": "animator", "entry": "Count",
  "states": [
    { "name": "Count", "length": 4, "loop": false,
      "events": [ {"time": 3, "callback": "Next"}, {"time": 1, "callback": "Next"}, {"time": 2, "callback": "Next"}, {"time": 4, "callback": "Next"} ],
      "tracks": [ { "target": "Label", "property": "scale", "keys": [ {"time": 0, "value": [2, 2]}, {"time": 1, "value": [1, 1]} ] } ] },
    { "name": "Appear", "length": 0.5, "loop": true, "events": [ {"time": 0, "callback": "Appear"}, {"time": 0.3, "callback": "Shine"} ] }
  ]
})";

// The countdown reads 3, 2, 1, then its text; the fourth Next starts the action and hides it.
struct CountDown : Component {
    Animator* anim = nullptr;
    int cnt = 3;
    std::vector<int> frames;
    void Next() {
        frames.push_back(Time::frameCount());
        // From 3 the calls give 2, 1, 0 and -1, so the fourth one deactivates the animator's own
        // object while its callback is still running.
        if (--cnt < 0) anim->gameObject()->SetActive(false);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = AnimationLibrary::Parse(kCountdown, "countdown.json");
        holder = GameObject::Create("CountDown");
        countDown = holder->AddComponent<CountDown>();
        panel = GameObject::Create("Panel");
        label = GameObject::Create("Label", panel);
        // Switched off before the Animator is added, so the entry state does not start until a
        // test activates the panel.
        panel->SetActive(false);
        anim = panel->AddComponent<Animator>();
        anim->SetData(data);
        anim->Callback("Next").AddListener(countDown, &CountDown::Next);
        countDown->anim = anim;
    }
    // A member, so the engine exists before SetUp creates the first object.
    Engine engine;
    std::shared_ptr<const AnimationSet> data;
    GameObject *holder, *panel, *label;
    CountDown* countDown;
    Animator* anim;
};

TEST_F(AnimatorTest, CallbacksFireAtTheirTimesAndActivationRestartsTheEntryState) {
    // Two seconds, enough to pass the events at 1 and 2 if the animator were running.
    engine.RunFrames(20, 0.1f);
    EXPECT_TRUE(countDown->frames.empty());  // inactive: nothing runs
    panel->SetActive(true);
    EXPECT_EQ(anim->currentStateName(), "Count");
    // The key at time 0 is already applied by the activation, before any frame has run.
    EXPECT_EQ(label->transform().localScale(), Vector3(2, 2, 1));
    const int start = Time::frameCount();
    engine.RunFrames(50, 0.1f);
    // Events in time order, each on the frame that reaches its time; the last hid the panel.
    EXPECT_EQ(countDown->frames, (std::vector<int>{start + 10, start + 20, start + 30, start + 40}));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(countDown->cnt, -1);

    countDown->cnt = 3;
    countDown->frames.clear();
    panel->SetActive(true);
    EXPECT_EQ(anim->stateTime(), 0);
    // 1.5 s from the restart passes only the event at 1; resuming at the old time would give a
    // different count.
    engine.RunFrames(15, 0.1f);
    EXPECT_EQ(countDown->frames.size(), 1u);
}

TEST_F(AnimatorTest, LoopingStateRaisesItsCallbacksEveryLoop) {
    panel->SetActive(true);
    int appear = 0, shine = 0;
    anim->Callback("Appear").AddListener([&] { ++appear; });
    anim->Callback("Shine").AddListener([&] { ++shine; });
    ASSERT_TRUE(anim->Play("Appear"));
    engine.RunFrames(10, 0.1f);  // 1 s: two loops
    EXPECT_EQ(appear, 3);        // at 0, 0.5 and 1: the third loop begins on the tenth frame
    EXPECT_EQ(shine, 2);         // at 0.3 and 0.8
    EXPECT_TRUE(anim->isPlaying());
    // An unknown name returns false and leaves the current state playing.
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_EQ(anim->currentStateName(), "Appear");
}

TEST_F(AnimatorTest, TemplateCopiesKeepCallbackBindingsRepointedToTheCopy) {
    GameObject* tpl = engine.CreateTemplate("Countdown");
    auto* tplCount = tpl->AddComponent<CountDown>();
    GameObject* tplPanel = GameObject::Create("Panel", tpl);
    GameObject::Create("Label", tplPanel);
    auto* tplAnim = tplPanel->AddComponent<Animator>();
    tplAnim->SetData(data);
    tplAnim->Callback("Next").AddListener(tplCount, &CountDown::Next);
    tplCount->anim = tplAnim;

    GameObject* copy = Instantiate(*tpl);
    auto* copyCount = copy->GetComponent<CountDown>();
    // The test sets this plain pointer itself, but leaves the Next binding alone: that one must
    // already lead to the copy's counter.
    copyCount->anim = copy->GetComponentInChildren<Animator>();
    // One second reaches the first Next, which has to land in the copy and not in the template.
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(copyCount->frames.size(), 1u);
    EXPECT_TRUE(tplCount->frames.empty());
}

}  // namespace
