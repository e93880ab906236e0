// The hazards' cycles and their answers to the computer-steered worm, on the real templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/obstacles/HazardWorld.h"
#include "engine/anim/Armature.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Cargo.h"
#include "game/obstacles/Conveyor.h"
#include "game/obstacles/Crane.h"
#include "game/obstacles/Spikes.h"

namespace {

// Checks hazard timing by simulation: a test builds its own world, copies hazards from the real
// templates, sets their fields and steps fixed 0.02 s frames. Two things are compared, the moment
// a state change is seen and the waiting time the hazard itself answers before it. RunUntil tests
// its condition before each frame and returns the simulated time it took, or -1 on timeout.
// Changes are seen only at frame boundaries, so measured times carry tolerances of a frame or a
// few. Hazards that wait for the level start stay idle until Activate.
constexpr float kFrame = HazardWorld::kFrame;

TEST(Spikes, RiseAfterPreDelayPlusOffTimeStayUpSinkAndRiseAgain) {
    HazardWorld w;
    w.PlaceWorm(-50, false);
    Spikes* s = w.Place<Spikes>(TrapTemplates::kSpikes, 0);
    s->preDelay = 1;
    s->offTime = 2;
    s->onTime = 2;
    // These 0.2 s must not count: the pre-delay is still a full 1 s afterwards, because it runs
    // only from Activate.
    w.Run(0.2f);
    EXPECT_FLOAT_EQ(s->TimeToActivate(), 1);  // not yet activated: the pre-delay
    EXPECT_EQ(s->TimeToDeactivate(), 0);

    s->Activate();
    w.e().Frame(kFrame);
    ASSERT_TRUE(s->isActivated());
    w.Run(0.5f);
    EXPECT_NEAR(s->TimeToActivate(), 0.5f + 2, 2 * kFrame);  // rest of the pre-delay plus offTime

    // RunUntil measures from its own call, so the 0.5 s and the single frame already run are added
    // back to get the time since Activate: preDelay 1 + offTime 2 = 3.
    const float firstRise = w.RunUntil([&] { return !s->isHidden(); }, 5) + 0.5f + kFrame;
    EXPECT_NEAR(firstRise, 3, 3 * kFrame);
    EXPECT_EQ(s->TimeToActivate(), 0);
    w.Run(1);
    EXPECT_NEAR(s->TimeToDeactivate(), 1 + 0.2f, 2 * kFrame);  // rest of the up time plus the sinking

    const float down = w.RunUntil([&] { return s->isHidden(); }, 5);
    EXPECT_NEAR(down, 1 + 0.2f, 2 * kFrame);  // up 2 s, then 0.2 s of sinking
    EXPECT_EQ(s->TimeToDeactivate(), 0);
    w.e().Frame(kFrame);
    // The 0.2 s of sinking is part of the off time, so the next rise is 2 - 0.2 = 1.8 s away and
    // not a full 2.
    EXPECT_NEAR(s->TimeToActivate(), 1.8f, 2 * kFrame);
    const float again = w.RunUntil([&] { return !s->isHidden(); }, 5) + kFrame;
    EXPECT_NEAR(again, 1.8f + kFrame, 1.5f * kFrame);
}

// The two entries to be rejected, an Int and a lower-case name, come last and carry 9, so
// accepting either would overwrite the 1.5 that is checked at the end.
TEST(Spikes, ParametersSetTheirFieldsOnlyAsFloatsWithExactNames) {
    HazardWorld w;
    Spikes* s = w.Place<Spikes>(TrapTemplates::kSpikes, 0);
    for (const Parameter& p : {Parameter::Float("OnTime", 1.5f), Parameter::Float("OffTime", 3), Parameter::Float("PreDelay", 0.5f),
                               Parameter::Int("OnTime", 9), Parameter::Float("ontime", 9)})
        s->ApplyParameter(&p);
    // A null parameter must be tolerated and leave the three fields as they were.
    s->ApplyParameter(nullptr);
    EXPECT_EQ(s->onTime, 1.5f);
    EXPECT_EQ(s->offTime, 3);
    EXPECT_EQ(s->preDelay, 0.5f);
}

// Keeps the world together with a helper that sets a belt's speed and times before activating it.
// No frame runs inside Belt, so a test can still change the belt before its first cycle.
struct Belts {
    HazardWorld w;
    Conveyor* Belt(float x, float speed, float onTime, float offTime) {
        Conveyor* c = w.Place<Conveyor>(TrapTemplates::kConveyor, x);
        c->speed = speed;
        c->onTime = onTime;
        c->offTime = offTime;
        c->Activate();
        return c;
    }
};

TEST(Conveyor, AWormOnTwoRunningBeltsIsCarriedOnceAtTheFastestSpeed) {
    Belts b;
    // An onTime of 100 s keeps both belts running for the whole test, so a change in the worm's
    // speed can come only from which belts it lies on.
    Conveyor* slow = b.Belt(0, 0.5f, 100, 1);
    Conveyor* fast = b.Belt(2, 1, 100, 1);
    Worm* worm = b.w.PlaceWorm(1, false);  // straight: 0.25 .. 1.75, over both belts
    b.w.Run(0.1f);
    ASSERT_TRUE(slow->isRunning() && fast->isRunning());
    ASSERT_TRUE(slow->IsWormHere(worm) && fast->IsWormHere(worm));
    // GetAll and GetMain are static: the belts share one list and one main belt, which is how a
    // worm lying on two of them is moved once per frame.
    EXPECT_EQ(Conveyor::GetAll().size(), 2u);
    EXPECT_EQ(Conveyor::GetMain(), slow);  // the first belt to start moves the worms

    const float x0 = worm->transform().position().x;
    b.w.Run(0.5f);
    // 0.5 s at the faster speed 1 gives -0.5. Adding both speeds would give -0.75, and the main
    // belt's own speed alone -0.25, so the main belt has to use the fastest speed and not its own.
    EXPECT_NEAR(worm->transform().position().x - x0, -0.5f, 0.02f);
    b.w.Run(1.5f);  // off the fast belt since its front passed 1.05
    EXPECT_FALSE(fast->IsWormHere(worm));
    EXPECT_TRUE(slow->IsWormHere(worm));
}

TEST(Conveyor, AStoppedBeltAnswersTheTimeUntilItRunsAgain) {
    Belts b;
    b.w.PlaceWorm(-50, false);
    Conveyor* c = b.Belt(0, 0.5f, 1, 2);
    EXPECT_FLOAT_EQ(c->TimeToTurnOn(), 2);  // before its first start
    EXPECT_EQ(c->TimeToTurnOff(), 0);
    b.w.Run(0.1f);
    ASSERT_TRUE(c->isRunning());
    EXPECT_EQ(c->TimeToTurnOn(), 0);
    // About 0.9 s of the 1 s onTime should be left after 0.1 s; the looser bound leaves room for
    // the frames around the start.
    EXPECT_GT(c->TimeToTurnOff(), 0.8f);
    b.w.RunUntil([&] { return !c->isRunning(); }, 2);
    b.w.Run(0.5f);
    // RunUntil returned at the first stopped frame, so 0.5 s of the 2 s offTime is used up and 1.5
    // s remains.
    EXPECT_NEAR(c->TimeToTurnOn(), 1.5f, 2 * kFrame);
    EXPECT_EQ(c->TimeToTurnOff(), 0);
    // Base answers: a belt never kills.
    EXPECT_EQ(c->TimeToActivate(), -1);
    EXPECT_EQ(c->TimeToDeactivate(), -1);
}

TEST(Conveyor, ARunningPhaseShowsOnePicturePerFrameTimeWrappingAroundTheList) {
    Belts b;
    b.w.PlaceWorm(-50, false);
    Conveyor* c = b.Belt(0, 0.5f, 2, 1);
    std::vector<std::shared_ptr<const engine::Sprite>> pictures;
    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_shared<engine::Sprite>();
        picture->name = "belt" + std::to_string(i);
        pictures.push_back(picture);
    }
    // Replaced before any frame has run, so the first running phase already shows these three
    // distinct pictures.
    c->sprites = pictures;
    auto* sr = c->GetComponent<engine::SpriteRenderer>();
    // Finds the shown picture by pointer, not by name; -1 means the renderer shows none of the
    // three.
    auto shownIndex = [&] {
        for (size_t i = 0; i < pictures.size(); ++i)
            if (sr->sprite() == pictures[i]) return static_cast<int>(i);
        return -1;
    };
    // Zero is a valid elapsed time, so only a negative result means that the belt never started.
    ASSERT_GE(b.w.RunUntil([&] { return c->isRunning(); }, 1), 0);
    std::vector<int> shown;  // pictures in the order they appeared
    // The condition doubles as a per-frame probe: it records the picture, returns false to go on,
    // and ends the run when the belt stops. A picture lasts several frames, so repeats are
    // collapsed, which works because neighbours in the list differ.
    b.w.RunUntil([&] {
        if (!c->isRunning()) return true;
        const int k = shownIndex();
        if (shown.empty() || shown.back() != k) shown.push_back(k);
        return false;
    }, 3);
    ASSERT_EQ(shown.size(), 20u);  // 2 s at 0.1 s a picture
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i % 3)) << "picture " << i;
    b.w.Run(0.5f);
    // Twenty pictures have indices 0 to 19, and 19 % 3 = 1. Continuing from there would show 2
    // next, so the 0 expected below proves a restart.
    EXPECT_EQ(shownIndex(), 19 % 3);  // a stopped belt keeps its last picture
    ASSERT_GE(b.w.RunUntil([&] { return c->isRunning(); }, 1), 0);
    EXPECT_EQ(shownIndex(), 0);  // each running phase starts from the first picture
}

// Calls the trigger handlers directly, so the order of entries and exits is fixed and does not
// depend on physics. The colliders sit on children of the worm's object, so the belt has to find
// the worm through the parent.
TEST(Conveyor, AWormWithTwoCollidersStaysListedUntilBothHaveLeft) {
    Belts b;
    Conveyor* c = b.Belt(0, 0.5f, 1, 1);
    engine::GameObject* g = engine::GameObject::Create("worm");
    auto* worm = g->AddComponent<Worm>();
    auto* front = engine::GameObject::Create("front", g)->AddComponent<engine::BoxCollider2D>();
    auto* rear = engine::GameObject::Create("rear", g)->AddComponent<engine::BoxCollider2D>();
    auto* stranger = engine::GameObject::Create("stone")->AddComponent<engine::BoxCollider2D>();
    b.w.e().Frame(kFrame);

    c->OnTriggerEnter2D(stranger);  // not a worm's: ignored
    EXPECT_TRUE(Conveyor::GetAll().empty());
    c->OnTriggerEnter2D(front);
    c->OnTriggerEnter2D(rear);
    c->OnTriggerExit2D(front);
    EXPECT_TRUE(c->IsWormHere(worm));
    // Two entries of the same worm must list the belt once, and it leaves the list only with the
    // worm's last collider.
    EXPECT_EQ(Conveyor::GetAll().size(), 1u);
    c->OnTriggerExit2D(rear);
    EXPECT_FALSE(c->IsWormHere(worm));
    EXPECT_TRUE(Conveyor::GetAll().empty());
}

TEST(Axe, AnswersFromTheSwingsPlayTime) {
    HazardWorld w;
    Axe* axe = w.Place<Axe>(TrapTemplates::kAxe, 0);
    auto* swing = axe->GetComponent<engine::Armature>();
    w.e().Frame(kFrame);  // started: idle
    struct Row {
        float t, toActivate, toDeactivate;
    };
    // The rows imply two deadly spans per loop: 1.0 + 0.65 = 1.65 to 1.9 + 0.2 = 2.1, and 3.0 +
    // 0.7 = 3.7 to 3.9 + 0.25 = 4.15. The last row goes back to 0, where the wait is the whole
    // 1.65.
    for (Row r : {Row{1.0f, 0.65f, 0}, Row{1.9f, 0, 0.2f}, Row{2.15f, 0, 0}, Row{3.0f, 0.7f, 0}, Row{3.9f, 0, 0.25f}, Row{0, 1.65f, 0}}) {
        // The armature takes a fraction of the clip, so the time is divided by its duration. The
        // swing is stopped there, so the frame below does not move it on.
        swing->GotoAndStopByProgress(Axe::kSwingAnimation, r.t / swing->data()->clips[0].duration);
        w.e().Frame(kFrame);
        ASSERT_NEAR(axe->animTime(), r.t, 1e-4f);
        EXPECT_NEAR(axe->TimeToActivate(), r.toActivate, 1e-4f) << "at " << r.t;
        EXPECT_NEAR(axe->TimeToDeactivate(), r.toDeactivate, 1e-4f) << "at " << r.t;
    }
}

TEST(Axe, StartsItsPreDelayAfterTheLevelStartsWhateverTheDesignersDistance) {
    HazardWorld w;
    w.PlaceWorm(-100, false);
    Axe* axe = w.Place<Axe>(TrapTemplates::kAxe, 0);
    // The worm is 100 units away, far outside this distance, so a start triggered by nearness
    // could not happen. The axe has to overwrite the value with -1 and start by time alone.
    axe->activationDistance = 10;
    axe->preDelay = 0.5f;
    auto* swing = axe->GetComponent<engine::Armature>();
    w.Run(0.1f);
    EXPECT_EQ(swing->lastAnimationIndex(), Axe::kIdleAnimation);
    axe->Activate();
    const float started = w.RunUntil([&] { return swing->lastAnimationIndex() == Axe::kSwingAnimation; }, 2);
    EXPECT_NEAR(started, 0.5f, 2 * kFrame);
    EXPECT_EQ(axe->activationDistance, -1);
}

TEST(Axe, SwishesInBothHalvesOfALoopAndArmsTheSecondOnlyWhenALoopCompletes) {
    HazardWorld w;
    w.PlaceWorm(4, false);
    auto* library = engine::GameObject::Create("SFX")->AddComponent<SFXLibrary>();
    // Any of the four clips may be the one played, so the listener checks them all. At 0.05 s a
    // clip is over long before the next swish, leaving a silent gap between the two.
    for (int i = 0; i < 4; ++i) library->axeSFX.push_back(SoundTestWorld::Clip("swish" + std::to_string(i), 0.05f));
    Axe* axe = w.Place<Axe>(TrapTemplates::kAxe, 0);
    auto* swing = axe->GetComponent<engine::Armature>();
    std::vector<float> swishes;  // swing times at which a swish began
    bool sounding = false;
    // Records only the change from silence to sound, so a swish spanning several frames counts
    // once. It must be called every frame, as an unseen gap would merge two swishes.
    auto listen = [&] {
        bool now = false;
        for (const auto& clip : library->axeSFX) now = now || SFXPlayer::Instance()->IsPlaying(clip);
        if (now && !sounding) swishes.push_back(axe->animTime());
        sounding = now;
        return false;
    };
    axe->Activate();
    ASSERT_GE(w.RunUntil([&] { return swing->lastAnimationIndex() == Axe::kSwingAnimation; }, 1), 0);
    // Listening comes before the end test, so the last frame is heard too. Stopping at 3.8 s is
    // late enough for the second swish but still inside the loop.
    w.RunUntil([&] {
        listen();
        return swing->playTime() > 3.8f;
    }, 5);
    ASSERT_EQ(swishes.size(), 2u);
    EXPECT_GT(swishes[0], 1.3f);
    EXPECT_LT(swishes[0], 2.0f + kFrame);
    EXPECT_GT(swishes[1], 3.5f);

    // Restarted without completing the loop: only the first swish is armed again.
    swing->Play(Axe::kSwingAnimation);
    w.RunUntil([&] {
        listen();
        return swing->playTime() > 3.8f;
    }, 5);
    ASSERT_EQ(swishes.size(), 3u);
    EXPECT_LT(swishes[2], 2.0f + kFrame);

    // A completed loop arms the second again.
    w.RunUntil([&] {
        listen();
        return swing->completedLoops() == 1 && swing->playTime() > 3.8f;
    }, 6);
    ASSERT_EQ(swishes.size(), 5u);
    EXPECT_LT(swishes[3], 2.0f + kFrame);
    EXPECT_GT(swishes[4], 3.5f);
}

TEST(Crane, AnswersThroughItsDropRoutine) {
    HazardWorld w;
    w.PlaceWorm(-50, false);
    Crane* crane = w.Place<Crane>(TrapTemplates::kCrane, 0);
    ASSERT_EQ(crane->frequency, 3);
    crane->Activate();
    ASSERT_GE(w.RunUntil([&] { return crane->isPlaying(); }, 10), 0);
    // The wait covers the whole way to the drop: 3 s (frequency) until the cargo hangs, then 1 s
    // until it is let go.
    EXPECT_NEAR(crane->TimeToActivate(), 4, 2 * kFrame);
    EXPECT_EQ(crane->TimeToDeactivate(), 0);

    const float hooked = w.RunUntil([&] { return crane->hangingCargo() != nullptr; }, 5);
    EXPECT_NEAR(hooked, 3, 2 * kFrame);
    EXPECT_NEAR(crane->TimeToActivate(), 1, 2 * kFrame);
    // Kept because hangingCargo() turns null at the drop, while the body is checked after it: no
    // longer kinematic, it is left to physics.
    const Cargo* cargo = crane->hangingCargo();

    const float dropped = w.RunUntil([&] { return crane->hangingCargo() == nullptr; }, 3);
    EXPECT_NEAR(dropped, 1, 2 * kFrame);
    EXPECT_EQ(crane->TimeToActivate(), 0);
    EXPECT_FLOAT_EQ(crane->TimeToDeactivate(), 0.6f);
    EXPECT_FALSE(cargo->GetComponent<engine::Rigidbody2D>()->isKinematic());

    const float over = w.RunUntil([&] { return !crane->isPlaying(); }, 3);
    EXPECT_NEAR(over, 0.6f, 2 * kFrame);
    // Once the routine is over the answer is again the full 3 + 1 = 4 s.
    EXPECT_FLOAT_EQ(crane->TimeToActivate(), 4);
    EXPECT_EQ(crane->TimeToDeactivate(), 0);
}

// A crane drops every frequency + the carrying (1.2 s) + the sway (0.5 s), so the "Frequency"
// variants set the rhythm, and the wait it answers at the start of its routine is the real one.
TEST(Crane, DropsEveryFrequencyPlusTheCarryingAndTheSway) {
    for (float frequency : {1.0f, 3.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "frequency " << frequency);
        HazardWorld w;
        w.PlaceWorm(-50, false);
        Crane* crane = w.Place<Crane>(TrapTemplates::kCrane, 0);
        crane->frequency = frequency;
        crane->Activate();
        std::vector<float> drops;
        // Counts frames from the first check; the offset does not matter, as only differences
        // between drops are used. The -1 would fail the last check if no second routine were seen
        // to start.
        float now = 0, answerAtStart = -1;
        bool hanging = false, wasPlaying = false;
        w.RunUntil([&] {
            now += kFrame;
            // Samples the answer on the first playing frame after the first drop, which is the
            // start of the second routine.
            if (crane->isPlaying() && !wasPlaying && drops.size() == 1) answerAtStart = crane->TimeToActivate();
            wasPlaying = crane->isPlaying();
            // A drop is the change from a hanging cargo to none, so the flag keeps the empty hook
            // before the first cargo from counting as one.
            if (crane->hangingCargo()) hanging = true;
            else if (hanging) hanging = false, drops.push_back(now);
            return drops.size() == 3;
        }, 3 * (frequency + 3) + 2);
        ASSERT_EQ(drops.size(), 3u);
        // Three drops give two intervals; for frequency 3 each is 3 + 1.2 + 0.5 = 4.7 s.
        for (size_t i = 1; i < drops.size(); ++i) EXPECT_NEAR(drops[i] - drops[i - 1], frequency + 1.2f + 0.5f, kFrame + 1e-4f);
        // From the routine's start the hook comes after `frequency`, the drop 1 s later.
        EXPECT_NEAR(answerAtStart, frequency + 1, 2 * kFrame);
    }
}

TEST(Cargo, ABlinkingCargoDoesNotKillAndIsGoneWithinAboutASecond) {
    HazardWorld w;
    Worm* worm = w.PlaceWorm(5, false);
    Crane* crane = w.Place<Crane>(TrapTemplates::kCrane, 0);
    engine::GameObject* copy = engine::Instantiate(*crane->cargos.front()->gameObject());
    auto* cargo = copy->GetComponent<Cargo>();
    engine::Collider2D* wormCollider = worm->unbentCollider->GetComponent<engine::BoxCollider2D>();
    w.e().Frame(kFrame);
    cargo->StartCoroutine(cargo->Blink());
    // No frame has run since StartCoroutine, so Blink has to make the cargo harmless in its first
    // step, before its first wait.
    EXPECT_TRUE(cargo->isSafe());
    cargo->OnTriggerEnter2D(wormCollider);
    EXPECT_TRUE(HazardWorld::Alive(worm));
    // The cargo is destroyed during the run; the Ref then turns empty, whereas the raw pointer
    // would dangle.
    const engine::Ref<Cargo> ref(cargo);
    const float gone = w.RunUntil([&] { return !ref; }, 3);
    EXPECT_GE(gone, 1);  // the last half-flash runs out after the strength is spent
    EXPECT_LE(gone, 1 + 0.125f + 2 * kFrame);
}

}  // namespace
