/*
 * Plays armature animations on a small axe rig and checks poses, events and timing frame by frame.
 * Play applies the first pose at once, while start and loopComplete are raised later, when a frame
 * runs the animation phase. The fixture records those events with their frame numbers and the
 * sprite names written to the blade, and the tests compare both with times worked out from the
 * keys in kAxe. Further tests cover listeners that change during a call, copies of templates,
 * declared motion boxes and one engine following another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// An axe-like rig: "Blade" swings, "Blade/Collider" is switched on for a killing window.
constexpr const char* kAxe = R"({
  "version": 1, "kind": "armature",
  "animations": [
    { "name": "swing", "duration": 4, "playTimes": 0, "tracks": [
      { "target": "Blade", "property": "rotation", "keys": [ {"time": 0, "value": -60}, {"time": 2, "value": 60}, {"time": 4, "value": -60} ] },
      { "target": "Blade/Collider", "property": "active", "keys": [ {"time": 0, "value": false}, {"time": 1.65, "value": true}, {"time": 2.1, "value": false} ] } ] },
    { "name": "idle", "duration": 1, "playTimes": 0, "tracks": [
      { "target": "Blade", "property": "position", "keys": [ {"time": 0, "value": [0, 0]}, {"time": 1, "value": [2, 4]} ] } ] },
    { "name": "drop", "duration": 0.5, "playTimes": 2, "tracks": [
      { "target": "Blade", "property": "scale", "keys": [ {"time": 0, "value": [1, 1]}, {"time": 0.5, "value": [3, 2]} ] },
      { "target": "Blade", "property": "sprite", "keys": [ {"time": 0, "value": "blade_0"}, {"time": 0.25, "value": "blade_1"} ] } ] }
  ]
})";

// Keeps each write in order, so a repeated write of an unchanged sprite would show up as an extra
// entry.
struct SpriteShown : SpriteNameTarget {
    std::vector<std::string> shown;
    void SetSpriteName(const std::string& sprite) override { shown.push_back(sprite); }
};

// Holds its own copies of the two strings, so a record does not depend on the event it was made
// from.
struct Heard {
    std::string type, name;
    int frame;
};

class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = GameObject::Create("Axe");
        blade = GameObject::Create("Blade", root);
        collider = GameObject::Create("Collider", blade);
        sprite = blade->AddComponent<SpriteShown>();
        armature = root->AddComponent<Armature>();
        armature->SetData(AnimationLibrary::Parse(kAxe, "axe.json"));
        // The recorder is registered before a test adds listeners of its own, and it stays for the
        // whole test.
        for (auto type : {AnimationEvent::kStart, AnimationEvent::kLoopComplete})
            armature->AddEventListener(type, [this](const AnimationEvent& e) {
                heard.push_back({std::string(e.type), std::string(e.animationName), Time::frameCount()});
            });
    }
    int Count(std::string_view type) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto& h : heard) n += h.type == type;
        return n;
    }

    Engine engine;
    GameObject *root, *blade, *collider;
    SpriteShown* sprite;
    Armature* armature;
    std::vector<Heard> heard;
};

TEST_F(ArmatureTest, StartIsRaisedInTheAnimationPhaseAfterPlay) {
    ASSERT_TRUE(armature->Play("swing"));
    EXPECT_TRUE(heard.empty());  // events belong to the animation phase
    EXPECT_EQ(blade->transform().localRotation(), -60);  // the first pose shows at once
    engine.Frame(0.1f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, "start");
    EXPECT_EQ(heard[0].name, "swing");
    EXPECT_EQ(armature->lastAnimationName(), "swing");
    EXPECT_NEAR(armature->playTime(), 0.1f, 1e-6);
    // The blade turns from -60 to 60 in 2 s, so 0.1 s adds 6 degrees.
    EXPECT_NEAR(blade->transform().localRotation(), -54, 1e-3);
}

TEST_F(ArmatureTest, LoopCompleteOncePerLoopWithTheAnimationsName) {
    // Animations can be played by their position in the file: 0 is swing, 1 idle, 2 drop.
    armature->Play(1);  // idle, 1 s, for ever
    engine.RunFrames(35, 0.1f);
    // 3.5 s of a 1 s loop completes three loops. With the start event in heard[0], the loops are
    // heard[1] to heard[3].
    ASSERT_EQ(Count("loopComplete"), 3);
    for (auto& h : heard) EXPECT_EQ(h.name, "idle");
    EXPECT_EQ(heard[1].frame, 10);  // the tenth 0.1 s frame ends the first loop, not the eleventh
    EXPECT_EQ(heard[3].frame, 30);
    EXPECT_TRUE(armature->isPlaying());
    EXPECT_NEAR(armature->playTime(), 0.5f, 1e-4);  // within the current loop
    // Half way between the keys at x 0 and x 2.
    EXPECT_NEAR(blade->transform().localPosition().x, 1.0f, 1e-3);
}

TEST_F(ArmatureTest, PlayCountStopsOnTheLastPoseAfterThatManyLoops) {
    armature->Play("drop");  // its own count: 2 loops of 0.5 s
    engine.RunFrames(30, 0.1f);
    EXPECT_EQ(Count("loopComplete"), 2);
    EXPECT_EQ(Count("start"), 1);
    EXPECT_FALSE(armature->isPlaying());
    // A finished animation stays at its full duration instead of wrapping to 0, which is why the
    // last scale key is still shown.
    EXPECT_FLOAT_EQ(armature->playTime(), 0.5f);
    EXPECT_EQ(blade->transform().localScale(), Vector3(3, 2, 1));
    // The sprite key changes twice per loop and is written only when it changes.
    EXPECT_EQ(sprite->shown, (std::vector<std::string>{"blade_0", "blade_1", "blade_0", "blade_1"}));

    heard.clear();
    armature->Play("idle", 1);  // an explicit count wins over the animation's own
    engine.RunFrames(30, 0.1f);
    EXPECT_EQ(Count("loopComplete"), 1);
}

TEST_F(ArmatureTest, JumpToProgressHoldsThePoseStoppedWithoutEvents) {
    armature->Play("idle");
    engine.Frame(0.1f);
    heard.clear();
    ASSERT_TRUE(armature->GotoAndStopByProgress(0, 0.5f));
    // Progress is a share of the duration: 0.5 of swing's 4 s.
    EXPECT_FLOAT_EQ(armature->playTime(), 2.0f);
    EXPECT_FLOAT_EQ(blade->transform().localRotation(), 60);
    EXPECT_TRUE(collider->activeSelf());  // 2.0 s lies inside the window 1.65..2.1
    // A stopped armature must ignore these frames; the pose and time below are the same as before
    // them.
    engine.RunFrames(10, 0.1f);
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_FLOAT_EQ(blade->transform().localRotation(), 60);
    EXPECT_FLOAT_EQ(armature->playTime(), 2.0f);
    EXPECT_TRUE(heard.empty());
}

// A key is reached on the first frame whose summed frame times reach its time, whatever the frame
// length's float rounding (0.03f sums to just under 1.65 after 55 frames).
TEST_F(ArmatureTest, KeyTimesAreHitOnTheExactFrame) {
    // The frame is the first whole number of steps that reaches 1.65 s: 33 steps of 0.05 do so
    // exactly, while 0.02 needs 83, since 82 steps give only 1.64.
    struct Case { float dt; int frame; };
    for (Case c : {Case{0.05f, 33}, Case{0.03f, 55}, Case{1.0f / 60, 99}, Case{0.02f, 83}, Case{0.15f, 11}}) {
        SCOPED_TRACE(c.dt);
        // Starting again poses time 0, where the collider is off. Without that, the collider left
        // on by the previous case would be found on the first frame.
        armature->Play("swing");
        int activatedAt = -1;
        // The limit ends the search if the key is never reached; activatedAt then stays -1 and the
        // check fails.
        for (int f = 1; f <= 120 && activatedAt < 0; ++f) {
            engine.Frame(c.dt);
            if (collider->activeSelf()) activatedAt = f;
        }
        EXPECT_EQ(activatedAt, c.frame);
    }
}

TEST_F(ArmatureTest, ListenersMayRemoveListenersAndPlayOthersWhileTold) {
    // A flag's raising animation is followed by the raised one from its own loopComplete.
    int second = 0;
    // Declared ahead of the first listener, whose lambda captures both ids by reference and reads
    // them only when called, after both have been assigned.
    AnimationListeners::ListenerId secondId = 0;
    AnimationListeners::ListenerId first = armature->AddEventListener(AnimationEvent::kLoopComplete, [&](const AnimationEvent& e) {
        armature->RemoveEventListener(secondId);
        armature->RemoveEventListener(first);
        // Only drop, at index 2, leads on to idle, and it does so from inside the event that ends
        // it.
        if (e.animationIndex == 2) armature->Play(1);
    });
    secondId = armature->AddEventListener(AnimationEvent::kLoopComplete, [&](const AnimationEvent&) { ++second; });
    armature->Play(2, 1);
    // Five frames finish the 0.5 s of drop, and the sixth raises the start of idle.
    engine.RunFrames(6, 0.1f);
    // The second listener was still registered when the event was raised, yet its removal by the
    // first already counts for that same event.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(armature->lastAnimationName(), "idle");
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[2].type, "start");  // the next frame tells of the new start
    EXPECT_EQ(heard[2].name, "idle");
    EXPECT_EQ(heard[2].frame, heard[1].frame + 1);
}

struct Listener : Component {
    int heard = 0;
    void OnLoop(const AnimationEvent&) { ++heard; }
};

TEST_F(ArmatureTest, MethodListenersAreSkippedOnceGoneAndRemovableByMethod) {
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    armature->AddEventListener(AnimationEvent::kLoopComplete, a, &Listener::OnLoop);
    armature->AddEventListener(AnimationEvent::kLoopComplete, b, &Listener::OnLoop);
    armature->Play("idle");
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(a->heard, 1);
    // A method listener needs no id: the event type, object and method together identify it.
    armature->RemoveEventListener(AnimationEvent::kLoopComplete, a, &Listener::OnLoop);
    // This component goes away with its listener still registered, so the next loop must pass it
    // over instead of calling into a destroyed object.
    engine.DestroyImmediate(b->gameObject());
    engine.RunFrames(10, 0.1f);
    // The second loop ended without reaching the removed listener, so the count stays at 1.
    EXPECT_EQ(a->heard, 1);
}

TEST_F(ArmatureTest, AdvancesOnScaledTimeOnlyWhileActive) {
    armature->timeScale = 2;
    // The two scales multiply, 2 times 0.5, so the armature runs at normal speed and 5 frames give
    // 0.5 s. Using just one of them would give 1 s or 0.25 s.
    Time::SetTimeScale(0.5f);
    armature->Play("idle");
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(armature->playTime(), 0.5f, 1e-5);
    root->SetActive(false);
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(armature->playTime(), 0.5f, 1e-5);
    // The scale is set through a static call, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(ArmatureTest, TemplateCopiesShareDataAndAnimateTheirOwnParts) {
    GameObject* tpl = engine.CreateTemplate("AxeTemplate");
    GameObject* tplBlade = GameObject::Create("Blade", tpl);
    GameObject::Create("Collider", tplBlade);
    auto* tplArmature = tpl->AddComponent<Armature>();
    // Passes on the set the fixture has already parsed, so the pointer comparison below can show
    // that the copy shares it.
    tplArmature->SetData(armature->data());
    tplArmature->timeScale = 0.5f;
    int templateHeard = 0;
    tplArmature->AddEventListener(AnimationEvent::kStart, [&](const AnimationEvent&) { ++templateHeard; });

    auto* copy = Instantiate(*tpl)->GetComponent<Armature>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->data(), armature->data());  // one parse for every copy
    EXPECT_EQ(copy->timeScale, 0.5f);
    EXPECT_FALSE(copy->isPlaying());
    copy->Play("swing");
    engine.RunFrames(10, 0.1f);
    // At half speed, 10 frames play 0.5 s of swing: -60 plus a quarter of 120 degrees.
    EXPECT_NEAR(copy->transform().Find("Blade")->localRotation(), -30, 1e-3);
    // The template's own blade keeps its rest rotation, so the copy found its parts under itself.
    EXPECT_EQ(tplBlade->transform().localRotation(), 0);
    EXPECT_EQ(templateHeard, 0);  // listeners are not designer data
}

TEST_F(ArmatureTest, KeyedPartsDeclareTheBoxOfTheirKeysAndOfWhereTheyRest) {
    // "idle" keys Blade's position from (0, 0) to (2, 4); it rests at (-1, 1) until posed.
    GameObject* rig = GameObject::Create("Rig");
    Transform& part = GameObject::Create("Blade", rig)->transform();
    part.SetLocalPosition({-1, 1, 0});
    auto* a = rig->AddComponent<Armature>();
    a->SetData(armature->data());
    a->Play("idle");
    ASSERT_TRUE(part.motionDeclared());
    // The rest position sets the left edge at -1 and the keys set the lower edge at 0; the upper
    // corner (2, 4) comes from the last key.
    EXPECT_EQ(part.motionMin(), Vector2(-1, 0));
    EXPECT_EQ(part.motionMax(), Vector2(2, 4));
    engine.RunFrames(15, 0.1f);  // a loop and a half through its keys
    EXPECT_TRUE(part.motionDeclared());
    EXPECT_NEAR(part.localPosition().x, 1, 1e-4);
    a->SetData(nullptr);  // no longer posed by these keys: free to go anywhere
    EXPECT_FALSE(part.motionDeclared());
}

TEST(ArmatureEngine, EachEngineGetsItsOwnAnimationPhase) {
    // Parsed once outside the loop, so the same data serves both engines and outlives each.
    auto data = AnimationLibrary::Parse(kAxe, "axe.json");
    for (int run = 0; run < 2; ++run) {
        // Built and destroyed in each pass. An animation phase still tied to the first engine
        // would leave loops at 0 in the second pass.
        Engine engine;
        auto* a = GameObject::Create("Axe")->AddComponent<Armature>();
        a->SetData(data);
        int loops = 0;
        a->AddEventListener(AnimationEvent::kLoopComplete, [&](const AnimationEvent&) { ++loops; });
        a->Play("idle");
        engine.RunFrames(10, 0.1f);
        EXPECT_EQ(loops, 1);
        // Exactly one armature is counted, so none is carried over from the engine before.
        EXPECT_EQ(AnimationSystem::Of(engine).count(), 1u);
    }
}

}  // namespace
