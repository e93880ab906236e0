/*
 * Feeds made-up and SDL input events into a queue, runs engine frames and checks what the static
 * Input queries answer after each one. Events take effect when a frame runs, not when they are
 * injected, so the tests inject first, step once and then look. A press and its release that
 * arrive together are spread over two frames, which is why many tests step again to see the second
 * half.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;

namespace {

// Holds the answers of one frame, so that a test can still compare them after it has stepped on.
struct FrameState {
    int touches;
    bool wormTap, fromKey, mouseDown, mouseHeld, mouseUp;
};

class InputTest : public ::testing::Test {
protected:
    // Must stay above input: members are built in declaration order, and input's initializer takes
    // a reference to this engine. They are destroyed in reverse, so input goes first.
    engine::Engine engine;
    Input input{engine};

    FrameState Step() {
        engine.Frame(0.02f);
        // The values are in the order of FrameState's fields; five of the six are bools, so
        // swapping two of those would still compile.
        return {Input::touchCount(), Input::WormTapDown(), Input::pressFromKey(), Input::GetMouseButtonDown(0),
                Input::GetMouseButton(0), Input::GetMouseButtonUp(0)};
    }
    // How many of the next `frames` frames report a worm tap.
    int TapFrames(int frames) {
        // Counts frames rather than events, so two fingers landing in the same frame add one.
        int n = 0;
        for (int i = 0; i < frames; ++i) n += Step().wormTap ? 1 : 0;
        return n;
    }
};

// Both edges are queued before the first frame. Frame 1 shows down and held, frame 2 shows up, and
// frame 3 shows neither, so a fast click is not lost.
TEST_F(InputTest, ClickWithinOneFrameGivesOneDownFrameThenUp) {
    Input::InjectMouseButton(0, true, {10, 20});
    Input::InjectMouseButton(0, false, {10, 20});
    FrameState f = Step();
    EXPECT_TRUE(f.mouseDown && f.mouseHeld && f.wormTap);
    EXPECT_FALSE(f.mouseUp || f.fromKey);
    f = Step();
    EXPECT_TRUE(f.mouseUp);
    EXPECT_FALSE(f.mouseDown || f.mouseHeld || f.wormTap);
    EXPECT_FALSE(Step().mouseUp);
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
}

TEST_F(InputTest, TouchTapWalksThroughItsPhases) {
    Input::InjectTouch(7, TouchPhase::Began, {100, 50});
    Input::InjectTouch(7, TouchPhase::Ended, {100, 50});
    FrameState f = Step();
    ASSERT_EQ(f.touches, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_TRUE(f.wormTap);
    // The Ended phase gets a frame of its own in which the touch still counts; the count falls to
    // 0 one frame later.
    ASSERT_EQ(Step().touches, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Step().touches, 0);
}

TEST_F(InputTest, HeldTouchIsStationaryThenMoved) {
    Input::InjectTouch(1, TouchPhase::Began, {0, 0});
    Step();
    // The first step used up Began. This one has no new event for the finger, which makes it
    // Stationary.
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectTouch(1, TouchPhase::Moved, {5, 6});
    EXPECT_FALSE(Step().wormTap);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{5, 6}));
}

TEST_F(InputTest, TwoFingersLandingTogetherAreOneTapFrame) {
    Input::InjectTouch(1, TouchPhase::Began, {10, 10});
    Input::InjectTouch(2, TouchPhase::Began, {90, 10});
    FrameState f = Step();
    EXPECT_EQ(f.touches, 2);
    EXPECT_TRUE(f.wormTap);
    EXPECT_EQ(TapFrames(5), 0);
}

TEST_F(InputTest, SpaceAndUpTapTheWormButAreFlaggedAsKeys) {
    // The capitalised entry checks that key names match whatever their case.
    for (const char* key : {"space", "up", "Space"}) {
        SCOPED_TRACE(key);
        Input::InjectKey(key, true);
        FrameState f = Step();
        EXPECT_TRUE(f.wormTap);
        EXPECT_TRUE(f.fromKey);
        EXPECT_FALSE(f.mouseDown);
        EXPECT_TRUE(Input::GetKey(key));
        Input::InjectKey(key, false);
        EXPECT_EQ(TapFrames(3), 0);
        EXPECT_FALSE(Input::GetKey(key));
    }
    // A click in the same frame as a key press is a pointer press.
    Input::InjectKey("space", true);
    Input::InjectMouseButton(0, true, {1, 1});
    FrameState f = Step();
    EXPECT_TRUE(f.wormTap);
    EXPECT_FALSE(f.fromKey);
}

TEST_F(InputTest, TheStepKeysCanBeRebound) {
    // This replaces the whole set instead of adding to it: space no longer taps, though it is
    // still reported as a pressed key. An empty list, as passed at the end, brings the defaults
    // back.
    Input::SetStepKeys({"W"});
    Input::InjectKey("space", true);
    EXPECT_FALSE(Step().wormTap);
    EXPECT_EQ(Input::firstKeyDown(), "space");
    Input::InjectKey("space", false);
    Input::InjectKey("w", true);
    FrameState f = Step();
    EXPECT_TRUE(f.wormTap && f.fromKey);
    EXPECT_EQ(Input::firstKeyDown(), "w");
    Input::SetStepKeys({});
    EXPECT_EQ(Input::stepKeys(), (std::vector<std::string>{"space", "up"}));
}

TEST_F(InputTest, OtherKeysDoNotTapTheWorm) {
    Input::InjectKey("i", true);
    EXPECT_FALSE(Step().wormTap);
    EXPECT_TRUE(Input::GetKeyDown("I"));
    EXPECT_FALSE(Step().wormTap);
    EXPECT_FALSE(Input::GetKeyDown("i"));
    EXPECT_TRUE(Input::GetKey("i"));
}

TEST_F(InputTest, FocusLossReleasesEverythingHeld) {
    Input::InjectKey("escape", true);
    Input::InjectMouseButton(0, true, {3, 3});
    Input::InjectTouch(4, TouchPhase::Began, {3, 3});
    // The loss is queued behind the three presses. The first frame therefore shows the presses
    // with focusLost still false, and the next shows the loss together with the releases it
    // causes.
    Input::InjectFocusLost();
    FrameState f = Step();  // the presses keep their frame
    EXPECT_TRUE(f.mouseDown && Input::GetKeyDown("escape"));
    EXPECT_FALSE(Input::focusLost());
    f = Step();
    EXPECT_TRUE(Input::focusLost());
    EXPECT_FALSE(Input::GetKey("escape"));
    EXPECT_FALSE(f.mouseHeld);
    EXPECT_TRUE(f.mouseUp);
    ASSERT_EQ(f.touches, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Step().touches, 0);
    // Releases arriving after the focus came back change nothing.
    Input::InjectKey("escape", false);
    // The button already went up with the focus loss, so this release must not give a second up
    // frame.
    Input::InjectMouseButton(0, false, {3, 3});
    f = Step();
    EXPECT_FALSE(f.mouseUp || f.mouseHeld);
}

TEST_F(InputTest, TextIsQueuedForOneFrameAndInvalidUtf8Dropped) {
    Input::InjectText("ab");
    Input::InjectText("\xC3\xA9");      // é
    // C3 needs a continuation byte and "(" is not one; F0 9F starts a four-byte sequence that ends
    // after two.
    Input::InjectText("\xC3(\xF0\x9F"); // broken sequences: only "(" survives
    Step();
    EXPECT_EQ(Input::inputString(), "ab\xC3\xA9(");
    Step();
    EXPECT_EQ(Input::inputString(), "");
}

// With a height of 600, the mouse at y 150 from the top becomes 600 - 150 = 450. Finger positions
// are fractions of the screen: 0.5 * 800 = 400 and (1 - 0.25) * 600 = 450.
TEST_F(InputTest, SdlEventsAreFlippedToBottomLeftPixelsAndRepeatsIgnored) {
    Input::SetScreenSize(800, 600);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 150;
    Input::HandleSDLEvent(e);
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 9;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Input::HandleSDLEvent(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    Input::HandleSDLEvent(e);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 450}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{400, 450}));
    EXPECT_TRUE(Input::GetKeyDown("f11"));
    // The event still describes the F11 press; only the repeat flag is added. The key stays held
    // without a new down frame.
    e.key.repeat = 1;
    Input::HandleSDLEvent(e);
    Step();
    EXPECT_FALSE(Input::GetKeyDown("f11"));
    EXPECT_TRUE(Input::GetKey("f11"));
}

// A plain TEST without the fixture, so no Input object is created here and the static queries have
// to answer without one.
TEST(InputWithoutInstance, QueriesAreNeutral) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::WormTapDown());
    EXPECT_FALSE(Input::GetKey("space"));
}

}  // namespace
