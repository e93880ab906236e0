/*
 * Draws widgets through a real renderer into a hidden 320 x 180 window and reads single pixels
 * back to check where they landed. Each test builds its boxes in canvas units, renders once and
 * then probes points. At scale 1/6, a box's offset and size divide by six, and the offset counts
 * from the screen centre at (160, 90).
 */
#include <SDL2/SDL.h>

#include <memory>

#include "UiFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

class UiScreenshotTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        std::string error;
        // Must follow the base SetUp, which sets the screen to 1920 x 1080; opening the window
        // afterwards replaces that size.
        window = Window::Open({.title = "ui", .width = 320, .height = 180, .hidden = true}, &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>(*window);
        renderer->AddLayer(&events);  // the window made the screen 320 x 180: canvas scale 1/6
    }
    // The drawn pixel at screen (x, y), y up.
    SDL_Color Pixel(int x, int y) {
        Uint32 px = 0;
        // SDL counts rows from the top, so y = 0 reads row 179.
        const SDL_Rect r{x, 180 - 1 - y, 1, 1};
        SDL_RenderReadPixels(window->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &px, 4);
        SDL_Color c;
        // RGBA32 stores the bytes as r, g, b, a on either endianness, matching SDL_Color's field
        // order.
        std::memcpy(&c, &px, 4);
        return c;
    }
    std::unique_ptr<Window> window;
    // Declared after the window it draws to, so it is destroyed first.
    std::unique_ptr<Renderer> renderer;
};

TEST_F(UiScreenshotTest, WidgetsDrawOverTheWorldWhereTheirRectanglesAre) {
    ASSERT_NEAR(canvas->scaleFactor(), 1.0f / 6, 1e-5);
    Box("red", 0, 0, 600, 300)->gameObject()->AddComponent<Image>()->color = {1, 0, 0, 1};
    // A half radial fill from the bottom, clockwise: the left half of its square.
    auto* dial = Box("dial", -660, 0, 300, 300)->gameObject()->AddComponent<Image>();
    dial->color = {0, 1, 0, 1};
    dial->type = Image::Type::Filled;
    dial->fillMethod = Image::FillMethod::Radial360;
    // Fill origin and direction stay at their defaults, which the probes at x = 35 and x = 65
    // depend on.
    dial->fillAmount = 0.5f;
    // A horizontal fill of 25% from the left.
    auto* bar = Box("bar", 660, -300, 600, 120)->gameObject()->AddComponent<Image>();
    bar->color = {0, 0, 1, 1};
    bar->type = Image::Type::Filled;
    // The bar covers x 220 to 320, so a quarter ends at 245, between the probes at 230 and 260.
    bar->fillAmount = 0.25f;
    auto* label = Box("label", 660, 240, 600, 240)->gameObject()->AddComponent<Text>();
    label->SetText("WWW");
    label->fontSize = 200;
    label->fontStyle = Text::FontStyle::Bold;
    label->color = {1, 1, 1, 1};
    label->alignment = Text::Anchor::MiddleCenter;

    renderer->Render();
    auto is = [](SDL_Color c, int r, int g, int b) {
        return std::abs(c.r - r) < 4 && std::abs(c.g - g) < 4 && std::abs(c.b - b) < 4;
    };
    EXPECT_TRUE(is(Pixel(160, 90), 255, 0, 0)) << "red image in the centre";
    EXPECT_TRUE(is(Pixel(160 - 110 - 15, 90), 0, 255, 0)) << "left half of the dial";
    EXPECT_TRUE(is(Pixel(160 - 110 + 15, 90), 0, 0, 0)) << "right half of the dial is empty";
    EXPECT_TRUE(is(Pixel(110 + 160 - 50 + 10, 40), 0, 0, 255)) << "filled quarter of the bar";
    EXPECT_TRUE(is(Pixel(110 + 160 - 50 + 40, 40), 0, 0, 0)) << "unfilled rest of the bar";
    int lit = 0;
    for (int x = 230; x < 310; ++x)
        for (int y = 110; y < 170; ++y) lit += Pixel(x, y).r > 128;
    // Glyph shapes depend on the font, so only a minimum count of bright pixels is required.
    EXPECT_GT(lit, 200) << "the label's glyphs";
    EXPECT_TRUE(is(Pixel(315, 175), 0, 0, 0)) << "nothing drawn outside the widgets";
}

// A turned image draws turned about its pivot (the loading spinner turns this way): a wide bar
// turned a quarter turn stands upright.
TEST_F(UiScreenshotTest, ARotatedImageDrawsTurnedAboutItsPivot) {
    auto* bar = Box("bar", 0, 0, 900, 120)->gameObject()->AddComponent<Image>();  // 150 x 20 pixels
    bar->color = {1, 0, 0, 1};
    // The 150 x 20 bar becomes 20 x 150 about its centre: 60 pixels is inside the half-height of
    // 75 but beyond the half-width of 10.
    bar->transform().SetLocalRotation(90);
    renderer->Render();
    auto red = [&](int x, int y) { return Pixel(x, y).r > 200 && Pixel(x, y).g < 50; };
    EXPECT_TRUE(red(160, 90 + 60)) << "upright: above the centre";
    EXPECT_TRUE(red(160, 90 - 60)) << "upright: below the centre";
    EXPECT_FALSE(red(160 + 60, 90)) << "no longer wide: right of the centre";
    EXPECT_FALSE(red(160 - 60, 90)) << "no longer wide: left of the centre";
}

}  // namespace
}  // namespace engine::test
