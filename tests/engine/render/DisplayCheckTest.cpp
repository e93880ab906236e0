// The no-display check keeps the display it found for the window, and no longer than asked.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/Window.h"

namespace engine::test {
namespace {

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

TEST(DisplayCheck, AFoundDisplayStaysConnectedForTheWindowUntilTheHoldGoes) {
    ASSERT_FALSE(VideoUp());
    ASSERT_EQ(Window::NoDisplayReason(), "");  // the tests name a video driver
    EXPECT_FALSE(VideoUp()) << "a check nobody keeps lets the display go";
    {
        VideoHold hold;
        ASSERT_EQ(Window::NoDisplayReason(&hold), "");
        EXPECT_TRUE(hold.held());
        EXPECT_TRUE(VideoUp());
        {
            std::unique_ptr<Window> window = Window::Open({.title = "held", .width = 64, .height = 64, .hidden = true});
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->window());
        }
        EXPECT_TRUE(VideoUp()) << "closing the window keeps what the hold holds";
        VideoHold moved = std::move(hold);
        EXPECT_FALSE(hold.held());
        EXPECT_TRUE(VideoUp());
    }
    EXPECT_FALSE(VideoUp());
}

}  // namespace
}  // namespace engine::test
