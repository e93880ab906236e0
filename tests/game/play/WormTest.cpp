/*
 * Drives a worm made from the game's own template with injected input, direct calls and fixed
 * frames, and checks its place, pose, shield, sounds and death. Taps wait in a buffer that is
 * worked off during frames under a 0.1 s cool-down, while OnPointerDown moves at once, so tests of
 * pose and grid call it directly. The grid index is x divided by 0.25: a straight worm stands on
 * odd indices, a bent one on even. SetUp leaves each test a started, straight worm at index 1.
 */
#include "game/play/Worm.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/Settings.h"
#include "game/play/BrokenWorm.h"
#include "game/race/WormBot.h"
#include "game/scenes/WormTemplates.h"
#include "tests/game/audio/SoundTestWorld.h"

using engine::Input;
using engine::TouchPhase;

namespace {

// A power of two, so sums of steps carry no rounding error. Six steps are 0.094 s and seven are
// 0.109 s, which puts the end of a 0.1 s cool-down on the seventh.
constexpr float kStep = 1.0f / 64;

// Kills the worm it touches, the way every killing hazard does.
class TestBlade : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        // The colliders sit on child objects of the worm, one for each pose, so the worm is looked
        // for upwards from the one that was touched.
        if (Worm* w = other->gameObject()->GetComponentInParent<Worm>()) w->Die();
    }
};

class WormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template has to be registered before Resources can load it by name.
        WormTemplates::Register();
        wormObject = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
        worm = wormObject->GetComponent<Worm>();
        wormObject->transform().SetPosition({0.25f, 0, 0});  // a straight worm stands on an odd index
        worm->ondeath.AddListener([this] { ++deaths; });
        auto* library = engine::GameObject::Create("SFXLibrary")->AddComponent<SFXLibrary>();
        // The death clip belongs to the shared library, while the two move clips are set on the
        // worm itself.
        library->wormDeath = death;
        worm->sfxUp = up;
        worm->sfxDown = down;
        Frame(0.02f);  // the worm starts
    }

    void Frame(float seconds) { world.engine->Frame(seconds); }
    void Frames(int n, float seconds) { world.engine->RunFrames(n, seconds); }
    // One frame of 1/64 s with the mouse button pressed (going down) or released.
    void Step(bool press) {
        Input::InjectMouseButton(0, press, {10, 10});
        Frame(kStep);
    }
    float x() const { return wormObject->transform().position().x; }
    engine::GameObject* Child(const char* name) const { return wormObject->transform().Find(name)->gameObject(); }
    // Sets place and pose without making a move, so there is no snapping, sound or cool-down.
    // ApplyAppearance is needed because setting isBent alone does not switch the children that
    // show and collide for the pose.
    void Place(float px, bool bent) {
        wormObject->transform().SetPosition({px, 0, 0});
        worm->isBent = bent;
        worm->ApplyAppearance();
    }

    SoundTestWorld world;
    // Built from the world's engine, so it must stay declared after world.
    Input input{*world.engine};
    engine::AudioClipPtr up = SoundTestWorld::Clip("up", 0.05f), down = SoundTestWorld::Clip("down", 0.05f),
                         death = SoundTestWorld::Clip("death", 0.3f);
    // The scene owns both objects. Death only deactivates the worm, which is why tests can still
    // read it afterwards.
    engine::GameObject* wormObject = nullptr;
    Worm* worm = nullptr;
    int deaths = 0;
};

// Frames of 1/64 s keep the clock exact; a press needs a frame of its own after a release.
TEST_F(WormTest, SecondTapWithinTheCoolDownMovesWhenItEnds) {
    Step(true);
    EXPECT_FLOAT_EQ(x(), 0.5f);  // the first tap moves at once
    EXPECT_TRUE(worm->isBent);
    Step(false);
    Step(false);
    Step(true);  // 0.047 s later
    EXPECT_FLOAT_EQ(x(), 0.5f);
    // The tap is held, not dropped: the tap that came too early waits in the buffer for the
    // cool-down to end.
    EXPECT_EQ(worm->GetRememberedTaps(), 1);
    // These steps bring the time since the first move to six steps, 0.094 s, still inside the
    // cool-down.
    for (int i = 0; i < 3; ++i) {
        Step(false);
        EXPECT_FLOAT_EQ(x(), 0.5f);
    }
    Step(false);  // the first frame at least 0.1 s after the first move
    EXPECT_FLOAT_EQ(x(), 0.75f);
    EXPECT_FALSE(worm->isBent);
    for (int i = 0; i < 10; ++i) Step(false);
    EXPECT_FLOAT_EQ(x(), 0.75f);
}

TEST_F(WormTest, TapsBeyondTheBufferDuringACoolDownAreLost) {
    Step(true);
    ASSERT_FLOAT_EQ(x(), 0.5f);
    // Each round takes two steps, so the third tap falls on step six, 0.094 s after the move.
    for (int i = 0; i < 3; ++i) {  // three taps inside the 0.1 s cool-down
        Step(false);
        Step(true);
        EXPECT_FLOAT_EQ(x(), 0.5f);
    }
    Step(false);  // the cool-down ends here
    EXPECT_FLOAT_EQ(x(), 0.75f);
    // Twenty steps are 0.31 s, room for three more cool-downs, so a second remembered tap would
    // have moved the worm on to 1.0.
    for (int i = 0; i < 20; ++i) Step(false);
    EXPECT_FLOAT_EQ(x(), 0.75f);
}

TEST_F(WormTest, EachInputGivesOneMoveAndAiOrDisabledControlIgnoresThem) {
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda converts to only while it captures nothing.
        void (*inject)();
    };
    const Case cases[] = {
        {"touch", [] { Input::InjectTouch(1, TouchPhase::Began, {5, 5}); }},
        {"two fingers at once", [] {
             Input::InjectTouch(2, TouchPhase::Began, {5, 5});
             Input::InjectTouch(3, TouchPhase::Began, {50, 5});
         }},
        {"mouse", [] { Input::InjectMouseButton(0, true, {5, 5}); }},
        {"space", [] { Input::InjectKey("space", true); }},
        {"up", [] { Input::InjectKey("up", true); }},
    };
    // Lets go of every input the cases use, whichever was pressed, so that the next case starts
    // with a fresh press.
    const auto release = [] {
        for (int id = 1; id <= 3; ++id) Input::InjectTouch(id, TouchPhase::Ended, {5, 5});
        Input::InjectMouseButton(0, false, {5, 5});
        Input::InjectKey("space", false);
        Input::InjectKey("up", false);
    };
    enum Mode { kNormal, kAi, kDisabled };
    for (Mode mode : {kNormal, kAi, kDisabled}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
            worm->ai = mode == kAi;
            worm->disableControl = mode == kDisabled;
            // The worm is not put back between cases, so each one is measured from where the last
            // left it: five normal cases take it from 0.25 to 1.5.
            const float before = x();
            c.inject();
            // Press and release both arrive before the next frame, so a tap shorter than a frame
            // must still count.
            release();
            // Half a second outlasts several cool-downs. A second tap from the two fingers would
            // show as 0.5 instead of 0.25, and the next case starts with the cool-down over.
            Frames(10, 0.05f);
            EXPECT_FLOAT_EQ(x(), before + (mode == kNormal ? 0.25f : 0.0f));
        }
    }
}

TEST_F(WormTest, AiWormMovesOnlyByTapCallsWithTheSameCoolDown) {
    worm->ai = true;
    worm->Tap();
    // The first tap finds no cool-down running and is carried out in this frame. The next move is
    // due two frames of 0.05 s later.
    Frame(0.05f);
    EXPECT_FLOAT_EQ(x(), 0.5f);
    worm->Tap();  // kept: the buffer holds one
    worm->Tap();  // lost
    Frame(0.05f);
    EXPECT_FLOAT_EQ(x(), 0.5f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(x(), 0.75f);
    Frames(4, 0.05f);
    EXPECT_FLOAT_EQ(x(), 0.75f);

    worm->Tap();
    // Tap only fills the buffer and the move waits for a frame, so dropping the taps before one
    // runs cancels the move.
    worm->DropTaps();
    Frames(4, 0.05f);
    EXPECT_FLOAT_EQ(x(), 0.75f);
}

TEST_F(WormTest, DisablingControlDropsBufferedTaps) {
    Step(true);
    Step(false);
    Step(true);
    ASSERT_EQ(worm->GetRememberedTaps(), 1);
    worm->disableControl = true;
    // Ten steps are 0.16 s, so the cool-down runs out while control is off. The tap must be gone
    // by then, or it would be carried out once control returns.
    for (int i = 0; i < 10; ++i) Step(false);
    worm->disableControl = false;
    for (int i = 0; i < 10; ++i) Step(false);
    EXPECT_FLOAT_EQ(x(), 0.5f);
}

TEST_F(WormTest, MovesSnapToTheGridIndexMatchingThePose) {
    struct Row {
        float startX;
        bool startBent;
        float endX;
        bool endBent;
    };
    // A move adds 0.25 and lands on the nearest index that suits the new pose. From 1.05 it
    // reaches 1.30, which is 5.2 steps of 0.25; of the even indices 6 is nearer than 4, so the
    // worm ends at 6 * 0.25 = 1.5.
    const Row rows[] = {
        {0.75f, false, 1.0f, true},   // index 3 to 4
        {1.0f, true, 1.25f, false},   // index 4 to 5
        {1.13f, true, 1.25f, false},  // pushed by a belt: 1.38 is nearer 6, but straight takes odd 5
        {1.05f, false, 1.5f, true},   // 1.30 is nearer 5, but bent takes even 6
        {0.6f, true, 0.75f, false},   // 0.85 rounds to 3, already odd
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.startX);
        Place(r.startX, r.startBent);
        worm->OnPointerDown();
        EXPECT_NEAR(x(), r.endX, 1e-5f);
        EXPECT_EQ(worm->isBent, r.endBent);
        // Exactly one pose collider is on after a move; with both on, a flat worm would be hit at
        // the height of a bent one.
        EXPECT_EQ(Child(WormTemplates::kBentCollider)->activeSelf(), r.endBent);
        EXPECT_EQ(Child(WormTemplates::kUnbentCollider)->activeSelf(), !r.endBent);
    }
}

TEST_F(WormTest, MovesPlayTheirPoseSoundsAtTheWormsVolume) {
    worm->volume = 0.4f;
    worm->OnPointerDown();  // bends
    EXPECT_TRUE(SFXPlayer::Instance()->IsPlaying(up));
    worm->OnPointerDown();  // straightens
    EXPECT_TRUE(SFXPlayer::Instance()->IsPlaying(down));
    // The volume has to reach both sounds, so each source in the player is checked.
    for (auto& s : SFXPlayer::Instance()->players) EXPECT_FLOAT_EQ(s->volume(), 0.4f);
}

TEST_F(WormTest, ShieldAbsorbsOneHitThenBlinksASecondBeforeTheWormCanDie) {
    worm->Shield(true);
    EXPECT_TRUE(Child(WormTemplates::kUnbentShield)->activeSelf());
    EXPECT_FALSE(Child(WormTemplates::kBentShield)->activeSelf());
    // The shield has a picture for each pose, and a move has to swap it along with the body.
    worm->OnPointerDown();
    EXPECT_TRUE(Child(WormTemplates::kBentShield)->activeSelf());
    EXPECT_FALSE(Child(WormTemplates::kUnbentShield)->activeSelf());

    // The hit takes the shield instead of the life and starts the blink, during which the worm is
    // immortal.
    worm->Die();
    EXPECT_TRUE(wormObject->activeSelf());
    EXPECT_FALSE(worm->withShield);
    EXPECT_FALSE(Child(WormTemplates::kBentShield)->activeSelf());
    EXPECT_TRUE(worm->immortal);
    auto* renderer = wormObject->GetComponent<engine::SpriteRenderer>();
    bool dimmed = false;
    for (int i = 0; i < 45; ++i) {  // 0.9 s of blinking
        Frame(0.02f);
        dimmed |= renderer->color.a == 0.3f;
        // Hit again in each frame of the blink: 45 more calls that must neither kill nor raise the
        // event.
        worm->Die();
    }
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(wormObject->activeSelf());
    // Brings the total to 1.1 s, past the one-second blink, so both the immortality and the
    // dimming must have ended.
    Frames(10, 0.02f);
    EXPECT_FALSE(worm->immortal);
    EXPECT_EQ(renderer->color.a, 1.0f);
    EXPECT_EQ(deaths, 0);
    worm->Die();
    EXPECT_FALSE(wormObject->activeSelf());
    EXPECT_EQ(deaths, 1);
}

TEST_F(WormTest, ImmortalWormSurvivesAndKeepsItsShield) {
    worm->Shield(true);
    worm->immortal = true;
    // Immortality is tested before the shield, so a hit that could not kill does not use the
    // shield up.
    worm->Die();
    EXPECT_TRUE(wormObject->activeSelf());
    EXPECT_TRUE(worm->withShield);
    EXPECT_TRUE(Child(WormTemplates::kUnbentShield)->activeSelf());
    EXPECT_EQ(deaths, 0);
}

// A finish during a blink: a hazard at the flag must not cost a life after the win.
TEST_F(WormTest, AWormMadeImmortalDuringABlinkStaysImmortalWhenItEnds) {
    worm->Blink(0.5f);
    // 0.2 s into a blink of 0.5 s, so the worm is already immortal for a limited time when the
    // lasting kind is asked for.
    Frames(10, 0.02f);
    worm->MakeImmortal();  // the level controller at a finish
    // Now 0.6 s in, past the end of the blink. Its end must not simply switch immortality off,
    // since MakeImmortal came in between.
    Frames(20, 0.02f);
    EXPECT_TRUE(worm->immortal);
    worm->Die();
    EXPECT_TRUE(wormObject->activeSelf());
    EXPECT_EQ(deaths, 0);
}

TEST_F(WormTest, DeathLeavesSkinnedDebrisRaisesTheEventAndPlaysTheSound) {
    Shop::Skin skin;
    skin.unbent = std::make_shared<engine::Sprite>();
    skin.bent = std::make_shared<engine::Sprite>();
    skin.half = std::make_shared<engine::Sprite>();
    // A null skin is accepted and leaves no current skin.
    worm->Applyskin(nullptr);
    EXPECT_FALSE(worm->currentSkin);
    worm->Applyskin(&skin);
    EXPECT_EQ(wormObject->GetComponent<engine::SpriteRenderer>()->sprite(), skin.unbent);
    wormObject->transform().SetPosition({3, 1, 0});

    worm->Die();
    EXPECT_FALSE(wormObject->activeSelf());
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(SFXPlayer::Instance()->IsPlaying(death));
    auto debrisList = engine::FindObjectsOfType<BrokenWorm>();
    ASSERT_EQ(debrisList.size(), 1u);
    engine::GameObject* debris = debrisList[0]->gameObject();
    EXPECT_EQ(debris->transform().position(), (engine::Vector3{3, 1, 0}));
    // The true takes in inactive children as well, so the hidden parts of the debris must wear the
    // skin too.
    for (auto* r : debris->GetComponentsInChildren<engine::SpriteRenderer>(true)) EXPECT_EQ(r->sprite(), skin.half);

    // The halves are thrown apart once and fly on under physics.
    engine::Transform* rear = debris->transform().Find("Rear");
    engine::Transform* front = debris->transform().Find("Front");
    const float gap = front->position().x - rear->position().x;
    Frames(10, 0.02f);
    // In 0.2 s the gap has to grow by 0.5 to 2 units, a parting speed of 2.5 to 10 units a second.
    // The upper limit would catch a throw repeated in each frame.
    EXPECT_GT(front->position().x - rear->position().x, gap + 0.5f);
    EXPECT_LT(front->position().x - rear->position().x, gap + 2.0f);
}

TEST_F(WormTest, DebrisBloodCyclesItsFramesAfterAFirstShortWait) {
    worm->Die();
    BrokenWorm* debris = engine::FindObjectOfType<BrokenWorm>();
    ASSERT_NE(debris, nullptr);
    ASSERT_EQ(debris->sprites.size(), 3u);
    // Frame changes at 0.1 s, then every 0.2 s: 1, 2, 0, 1; each wait ends within a frame of 1/64 s.
    std::vector<std::pair<float, int>> changes;
    float t = 0;
    while (changes.size() < 4) {
        const int before = debris->currSprite;
        Frame(kStep);
        t += kStep;
        if (debris->currSprite != before) changes.emplace_back(t, debris->currSprite);
        // Ends the test if the picture stops changing; otherwise the loop would never finish.
        ASSERT_LT(t, 2.0f);
    }
    const std::pair<float, int> expected[] = {{0.1f, 1}, {0.3f, 2}, {0.5f, 0}, {0.7f, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(changes[i].first, expected[i].first - 1e-4f);
        // Each wait starts in the frame where the last one ended, so the delays add up by at most
        // one step per change. The fourth change may come as late as 0.7 + 4/64 = 0.7625 s.
        EXPECT_LE(changes[i].first, expected[i].first + static_cast<float>(i + 1) * kStep + 1e-4f);
        EXPECT_EQ(changes[i].second, expected[i].second);
    }
    EXPECT_EQ(debris->blood->sprite(), debris->sprites[1]);
}

TEST_F(WormTest, HazardTouchKillsByTheActivePoseCollider) {
    // A blade between the straight worm's top (0.5) and the bent worm's (0.7).
    engine::GameObject* blade = engine::GameObject::Create("Blade");
    blade->transform().SetPosition({0, 0.6f, 0});
    auto* box = blade->AddComponent<engine::BoxCollider2D>();
    box->SetTrigger(true);
    // With its centre at 0.6 and a height of 0.1, the blade fills 0.55 to 0.65: above the flat
    // worm, within the bent one.
    box->SetSize({0.4f, 0.1f});
    blade->AddComponent<TestBlade>();
    Frames(5, 0.02f);
    EXPECT_EQ(deaths, 0);  // flat, the worm passes under
    worm->OnPointerDown();
    // The move that bent the worm also carried it forward, so it is set back under the blade. Its
    // pose stays bent.
    wormObject->transform().SetPosition({0, 0, 0});
    // The touch is found by physics during frames, not by setting the position.
    Frames(3, 0.02f);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(wormObject->activeSelf());
}

TEST_F(WormTest, HazardsTellTheBotsWormByItsWormBot) {
    // A player's worm has no WormBot, so the presence of that component on the worm's object is
    // what marks a bot.
    EXPECT_EQ(wormObject->GetComponent<WormBot>(), nullptr);
    auto* bot = wormObject->AddComponent<WormBot>();
    bot->worm = worm;
    EXPECT_EQ(wormObject->GetComponent<WormBot>()->worm.get(), worm);
    // The values a new bot starts with when nothing sets them.
    EXPECT_EQ(bot->targetDist, 30);
    EXPECT_EQ(bot->speed, 1);
}

}  // namespace
