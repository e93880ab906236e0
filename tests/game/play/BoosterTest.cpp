// The tank ride with real physics and headless audio, the debris splash frames, the one-time throw
// of debris pieces and the slow-motion key.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/BrokenWorm.h"
#include "game/play/OneShotForce.h"
#include "game/play/Tank.h"
#include "game/play/TimeInhibitor.h"
#include "game/play/Worm.h"
#include "game/scenes/BoosterTemplates.h"
#include "tests/game/audio/SoundTestWorld.h"

namespace {

constexpr float kFrame = 0.02f;

// Sets up one ride: a sound library, a worm, a tank at the same x and, if asked, an end marker.
// Tests then call Apply to buy the ride, run a frame and call Run to set it moving.
struct Ride {
    // Declared first, so the engine exists before the constructor creates its objects and outlives
    // the other members.
    SoundTestWorld world;
    engine::AudioClipPtr sound = SoundTestWorld::Clip("tank", 1);
    Worm* worm = nullptr;
    Tank* tank = nullptr;

    explicit Ride(bool withMarker) {
        engine::GameObject::Create("library")->AddComponent<SFXLibrary>()->tankSFX = sound;
        BoosterTemplates::Register();
        engine::GameObject* w = engine::GameObject::Create("worm");
        w->transform().SetPosition({1, 1.3f, 0});
        worm = w->AddComponent<Worm>();
        engine::GameObject* t = engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kTank));
        // The worm stands 0.8 above the tank, 1.3 against 0.5. The tank has to keep this offset
        // and give the worm its height back at the end.
        t->transform().SetPosition({1, 0.5f, 0});
        tank = t->GetComponent<Tank>();
        tank->worm = worm;
        // The marker is 8 units to the right of the start, which sets the length of the ride.
        if (withMarker) engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kEndTank))->transform().SetPosition({9, 0.5f, 0});
    }
    engine::Engine& e() { return *world.engine; }
    bool soundOn() { return SFXPlayer::Instance()->IsPlaying(sound); }
};

TEST(Tank, CarriesTheHiddenWormToItsEndMarkerThenShowsItBlinking) {
    Ride r(true);
    r.e().RunFrames(5, kFrame);
    EXPECT_FALSE(r.tank->gameObject()->activeSelf());  // not bought yet

    r.tank->Apply();
    EXPECT_FALSE(r.worm->gameObject()->activeSelf());
    EXPECT_TRUE(r.tank->gameObject()->activeSelf());
    r.e().Frame(kFrame);
    // The offset is taken from the two starting heights, 1.3 - 0.5.
    EXPECT_NEAR(r.tank->shift.y, 0.8f, 1e-5f);
    EXPECT_EQ(r.tank->transform().position().x, 1);  // waits for play to start

    r.tank->Run();
    EXPECT_TRUE(r.soundOn());
    int frames = 0;
    // The ride takes about 200 frames. The limit of 1000 ends the loop if the tank never reaches
    // its marker.
    while (r.tank->gameObject()->activeSelf() && frames < 1000) {
        r.e().Frame(kFrame);
        ++frames;
        if (r.tank->gameObject()->activeSelf()) {
            // The hidden worm has to travel along in every frame of the ride, not just jump to the
            // marker at the end.
            ASSERT_FALSE(r.worm->gameObject()->activeSelf());
            ASSERT_NEAR(r.worm->transform().position().x, r.tank->transform().position().x, 1e-4f);
        }
    }
    // 8 units at 2 units per second.
    EXPECT_NEAR(frames * kFrame, 4.0f, 2 * kFrame);
    EXPECT_TRUE(r.tank->stop);
    EXPECT_EQ(r.tank->stopPos, engine::Vector3(9, 0.5f, 0));
    EXPECT_FALSE(r.soundOn());
    EXPECT_TRUE(r.worm->gameObject()->activeSelf());
    // Allows two frames of travel, 0.04 units each, because the tank moves in steps and need not
    // stop exactly on the marker.
    EXPECT_NEAR(r.worm->transform().position().x, 9, 2 * kFrame * 2);
    EXPECT_NEAR(r.worm->transform().position().y, 1.3f, 1e-5f);

    EXPECT_TRUE(r.worm->immortal);
    // 95 frames are 1.9 s and the 10 below bring it to 2.1 s, so the protection has to end about 2
    // s after the ride.
    r.e().RunFrames(95, kFrame);
    r.worm->Die();
    EXPECT_TRUE(r.worm->gameObject()->activeSelf());  // cannot die while blinking
    r.e().RunFrames(10, kFrame);
    EXPECT_FALSE(r.worm->immortal);
}

TEST(Tank, WithoutAMarkerItRunsOnAndTheWormStaysHidden) {
    Ride r(false);
    r.tank->Apply();
    r.e().Frame(kFrame);
    r.tank->Run();
    r.e().RunFrames(500, kFrame);
    // 500 frames of 0.02 s at 2 units per second are 20 units, well past x = 9, where the other
    // tests put the marker.
    EXPECT_NEAR(r.tank->transform().position().x, 1 + 2 * 500 * kFrame, 0.01f);
    EXPECT_FALSE(r.worm->gameObject()->activeSelf());
    EXPECT_TRUE(r.soundOn());
}

TEST(Tank, AnUnboughtTankStaysSilentAndLeavesTheWormAlone) {
    Ride r(true);
    r.e().Frame(kFrame);
    // Run is called without Apply, so the ride was never bought. It must neither start the sound
    // nor hide or move the worm in the 6 seconds that follow.
    r.tank->Run();
    EXPECT_FALSE(r.soundOn());
    r.e().RunFrames(300, kFrame);
    EXPECT_TRUE(r.worm->gameObject()->activeSelf());
    EXPECT_EQ(r.worm->transform().position(), engine::Vector3(1, 1.3f, 0));
}

TEST(BrokenWorm, CyclesFramesFromTheSecondOneAfterTheFirstTenthOfASecond) {
    engine::Engine e;
    std::vector<std::shared_ptr<const engine::Sprite>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(std::make_shared<engine::Sprite>(engine::Sprite{"blood" + std::to_string(i), nullptr, {}, {}, 100}));
    engine::GameObject* g = engine::GameObject::Create("debris");
    auto* blood = g->AddComponent<engine::SpriteRenderer>();
    auto* debris = g->AddComponent<BrokenWorm>();
    debris->blood = blood;
    debris->sprites = frames;

    // Much finer than the 0.1 s and 0.2 s between the frame changes, so each change can be timed.
    constexpr float kStep = 0.01f;
    std::vector<std::pair<float, int>> changes;  // (time, frame shown)
    // The renderer starts without a sprite, so the first entry recorded is the first sprite that
    // the component sets.
    const engine::Sprite* shown = nullptr;
    for (int i = 0; i < 80; ++i) {
        e.Frame(kStep);
        if (blood->sprite().get() != shown) {
            shown = blood->sprite().get();
            changes.emplace_back(engine::Time::time(), debris->currSprite);
        }
    }
    // The first change comes after 0.1 s and shows index 1, then one follows every 0.2 s. With
    // three sprites, index 2 wraps to 0. The 80 steps end at 0.8 s, before the change due at 0.9
    // s.
    const std::vector<std::pair<float, int>> expected = {{0.1f, 1}, {0.3f, 2}, {0.5f, 0}, {0.7f, 1}};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changes[i].first, expected[i].first, kStep * 1.5f) << i;
        EXPECT_EQ(changes[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(blood->sprite(), frames[1]);
}

TEST(OneShotForce, ThrowsOnceEvenWhenAFrameRunsSeveralSteps) {
    engine::Engine e;
    // Without gravity the push is the one force on the piece, so its velocity shows directly how
    // often the push was applied.
    engine::Physics2D::SetGravity({0, 0});
    engine::GameObject* piece = engine::GameObject::Create("piece");
    auto* rb = piece->AddComponent<engine::Rigidbody2D>();
    piece->AddComponent<engine::BoxCollider2D>();
    auto* push = piece->AddComponent<OneShotForce>();
    push->rb = rb;
    push->force = {100, 0};
    push->torque = 0;
    e.Frame(5 * kFrame);  // five fixed steps in one frame
    // One step of 100 N on 1 kg: 2 units/s; applied on every step it would be 10.
    EXPECT_NEAR(rb->velocity().x, 100 * engine::Time::kFixedStep, 1e-3f);
    // The component removes itself after the throw, which is what keeps the later steps from
    // pushing again.
    EXPECT_FALSE(piece->GetComponent<OneShotForce>());
    e.RunFrames(5, kFrame);
    EXPECT_NEAR(rb->velocity().x, 100 * engine::Time::kFixedStep, 1e-3f);  // flies on
}

TEST(TimeInhibitor, KeyITogglesSlowMotionAndLeavesOtherScalesAlone) {
    engine::Engine e;
    engine::Input input(e);
    engine::GameObject::Create("dev")->AddComponent<TimeInhibitor>();
    // One frame with the key down and one with it up. The release lets the next call count as a
    // new press.
    auto press = [&] {
        engine::Input::InjectKey("i", true);
        e.Frame(kFrame);
        engine::Input::InjectKey("i", false);
        e.Frame(kFrame);
    };
    press();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    press();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    engine::Time::SetTimeScale(0);  // a pause menu stops time
    // No key is pressed here, so the component must leave the scale at 0 instead of writing 1 or
    // 0.1 in each frame.
    e.RunFrames(3, kFrame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
}

}  // namespace
