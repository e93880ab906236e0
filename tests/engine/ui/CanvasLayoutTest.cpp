/*
 * Runs one layout scenario on several screen sizes and match modes, comparing screen rectangles in
 * pixels with canvas units multiplied by the expected scale. The scale factor is checked first,
 * since the later expectations are built from it. Boxes are then nested under the canvas, a
 * stretched panel and a half-scale child, so each step adds one more transform to the chain.
 */
#include <cmath>

#include "UiFixture.h"

namespace engine::test {
namespace {

struct LayoutCase {
    const char* name;
    int w, h;
    Canvas::ScreenMatchMode mode;
    float match;
    float scale;
};

class CanvasLayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CanvasLayoutTest, ScalesFromTheReferenceAndAnchorsToTheScreen) {
    const LayoutCase& c = GetParam();
    Screen::SetSize(c.w, c.h);
    canvas->screenMatchMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    const float s = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4);

    // Top-right corner, 20 units in from both edges, 200 x 100.
    RectTransform* corner = Box("corner", -20, -20, 200, 100);
    corner->SetAnchors({1, 1}, {1, 1});
    // With the pivot in the corner too, the -20 offsets place the box's top-right corner, not its
    // centre.
    corner->SetPivot({1, 1});
    const Rect r = corner->GetScreenRect();
    EXPECT_NEAR(r.xMax(), W - 20 * s, 1e-3);
    EXPECT_NEAR(r.yMax(), H - 20 * s, 1e-3);
    EXPECT_NEAR(r.width, 200 * s, 1e-3);
    EXPECT_NEAR(r.height, 100 * s, 1e-3);

    // Stretched over the screen less a 40-unit margin; a child centred in it at half scale.
    RectTransform* panel = Box("panel", 0, 0, -80, -80);
    panel->SetAnchorMin({0, 0});
    // With the anchors apart, the size delta adds to the anchored span: at 1280 wide and scale
    // 2/3, the width is 1280 - 80 * 2/3, about 1226.7 pixels.
    panel->SetAnchorMax({1, 1});
    const Rect p = panel->GetScreenRect();
    EXPECT_NEAR(p.x, 40 * s, 1e-3);
    EXPECT_NEAR(p.width, W - 80 * s, 1e-3);
    EXPECT_NEAR(p.height, H - 80 * s, 1e-3);
    RectTransform* child = Box("child", 100, 0, 400, 200, panel->gameObject());
    // Local scale shrinks the child's size, 400 to 200 units, but not its own 100-unit offset.
    child->transform().SetLocalScale({0.5f, 0.5f, 1});
    const Rect k = child->GetScreenRect();
    EXPECT_NEAR(k.center().x, W / 2 + 100 * s, 1e-3);
    EXPECT_NEAR(k.width, 200 * s, 1e-3);
    // Bottom-left anchoring inside the half-scale child: offsets shrink with it.
    RectTransform* grand = Box("grand", 10, 10, 20, 20, child->gameObject());
    grand->SetAnchors({0, 0}, {0, 0});
    grand->SetPivot({0, 0});
    EXPECT_NEAR(grand->GetScreenRect().x, k.x + 5 * s, 1e-3);
    EXPECT_NEAR(grand->GetScreenRect().y, k.y + 5 * s, 1e-3);
    // Placing by screen point moves the pivot there, whatever the scales above.
    grand->SetPosition({W / 3, H / 4});
    EXPECT_NEAR(grand->position().x, W / 3, 1e-2);
    // The pivot is the bottom-left corner, so the bottom edge lands on the requested height.
    EXPECT_NEAR(grand->GetScreenRect().y, H / 4, 1e-2);
}

// Expected scales: FitInside takes the smaller of width / 1920 and height / 1080, FillScreen the
// larger, and a half match their geometric mean, sqrt(1.333 * 1), about 1.155.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasLayoutTest,
    ::testing::Values(LayoutCase{"hd16x9", 1280, 720, Canvas::ScreenMatchMode::FitInside, 0, 1280.0f / 1920},
                      LayoutCase{"fhd16x9", 1920, 1080, Canvas::ScreenMatchMode::FitInside, 0, 1},
                      LayoutCase{"xga4x3", 1024, 768, Canvas::ScreenMatchMode::FitInside, 0, 1024.0f / 1920},
                      LayoutCase{"wide21x9", 2560, 1080, Canvas::ScreenMatchMode::FitInside, 0, 1},
                      LayoutCase{"fill4x3", 1024, 768, Canvas::ScreenMatchMode::FillScreen, 0, 768.0f / 1080},
                      LayoutCase{"matchHalf21x9", 2560, 1080, Canvas::ScreenMatchMode::MatchWidthOrHeight, 0.5f,
                                 std::sqrt(2560.0f / 1920)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test
