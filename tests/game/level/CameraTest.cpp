#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/level/BGFitter.h"
#include "game/level/Clouds.h"
#include "game/level/ColorMixer.h"
#include "game/level/Parallax.h"
#include "game/level/WormCamera.h"
#include "tests/game/level/TestSprites.h"

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kDt = 0.02f;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Screen::SetSize(1920, 1080); }
    void TearDown() override { engine::SpriteSource::Main().Clear(); }

    // A camera object at `at` with a WormCamera on it.
    WormCamera* MakeCamera(float size, Vector3 at, bool adjust) {
        GameObject* g = GameObject::Create("Main Camera");
        g->transform().SetPosition(at);
        auto* cam = g->AddComponent<Camera>();
        cam->orthographicSize = size;
        auto* wc = g->AddComponent<WormCamera>();
        wc->cam = cam;
        wc->adjustPosAtStart = adjust;
        return wc;
    }

    engine::Engine engine;
};

TEST_F(CameraTest, StartsAtHalfTheViewWidthOnSixteenByNine) {
    WormCamera* wc = MakeCamera(9, {3, 9, -10}, true);
    WormCamera* fixed = MakeCamera(9, {3, 9, -10}, false);
    engine.Frame(kDt);
    EXPECT_FLOAT_EQ(wc->minPos, 16);
    EXPECT_FLOAT_EQ(wc->transform().position().x, 16);
    EXPECT_FLOAT_EQ(wc->transform().position().y, 9);
    EXPECT_FLOAT_EQ(wc->transform().position().z, -10);
    EXPECT_FLOAT_EQ(fixed->minPos, 16);
    EXPECT_FLOAT_EQ(fixed->transform().position().x, 3);  // no target: stays where it was put
}

// Half the view width is size x width / height, in that order, for the camera's least x and the
// clouds' wrap; the start position is the aspect times the size. On 2400 x 1080 with size 5 the
// two roundings differ in the last bit.
TEST_F(CameraTest, HalfViewWidthRoundsInItsOwnOrder) {
    engine::Screen::SetSize(2400, 1080);
    const float w = 2400, h = 1080, size = 5;
    const float sizeFirst = size * w / h, aspectFirst = w / h * size;
    ASSERT_NE(sizeFirst, aspectFirst);

    WormCamera* wc = MakeCamera(size, {0, 5, -10}, true);
    AddTestSprite("cloud_wrap", 200, 50, 50, 25, 100);  // reaches 0.5 left of its pivot
    GameObject* group = GameObject::Create("Clouds");
    group->transform().SetPosition({-100, 6, 2});
    GameObject::Create("Cloud", group)->AddComponent<engine::SpriteRenderer>()->SetSprite("cloud_wrap");
    auto* still = GameObject::Create("Still Camera")->AddComponent<Camera>();
    still->orthographicSize = size;
    auto* clouds = group->AddComponent<Clouds>();
    clouds->cam = still;
    clouds->speed = 0;
    engine.Frame(kDt);
    EXPECT_EQ(wc->minPos, sizeFirst);
    EXPECT_EQ(wc->transform().position().x, aspectFirst);
    // Wrapped one unit past the right edge of a view centred on x = 0.
    EXPECT_EQ(group->transform().position().x, sizeFirst + 0.5f + 1);
    ASSERT_NE(sizeFirst + 0.5f + 1, aspectFirst + 0.5f + 1);
}

TEST_F(CameraTest, DeadZoneBehindTheGoalAndEasingForward) {
    WormCamera* wc = MakeCamera(5, {0, 5, -10}, false);
    wc->maxPos = 100;
    GameObject* worm = GameObject::Create("Worm");
    worm->transform().SetPosition({20, 2, 0});
    wc->target = worm;
    wc->shift = {0, 3, -10};
    wc->transform().SetPosition({20, 5, -10});
    engine.Frame(kDt);
    const Vector3 settled = wc->transform().position();
    EXPECT_FLOAT_EQ(settled.x, 20);

    // Steps back by less than 2 units: the goal stays on the camera.
    for (float back : {0.5f, 1.9f}) {
        worm->transform().SetPosition({20 - back, 2, 0});
        engine.Frame(kDt);
        EXPECT_FLOAT_EQ(wc->transform().position().x, 20) << back;
    }
    // Forward: 5 x 0.02 s, a tenth of the distance per frame.
    worm->transform().SetPosition({21, 2, 0});
    engine.Frame(kDt);
    EXPECT_NEAR(wc->transform().position().x, 20.1f, 1e-5f);
    EXPECT_FLOAT_EQ(wc->transform().position().y, settled.y);
    // Far back (over 2 units): the camera follows backwards too.
    worm->transform().SetPosition({15, 2, 0});
    const float before = wc->transform().position().x;
    engine.Frame(kDt);
    EXPECT_LT(wc->transform().position().x, before);
}

TEST_F(CameraTest, ShortLevelSettlesAtTheLimit) {
    WormCamera* wc = MakeCamera(9, {0, 9, -10}, true);
    wc->maxPos = 7;  // less than minPos = 16
    GameObject* worm = GameObject::Create("Worm");
    worm->transform().SetPosition({30, 2, 0});
    wc->target = worm;
    engine.RunFrames(300, kDt);
    EXPECT_NEAR(wc->transform().position().x, 7, 1e-3f);
}

TEST_F(CameraTest, ParallaxMovesByItsDepth) {
    GameObject* camera = GameObject::Create("Camera");
    camera->transform().SetPosition({4, 5, -10});
    GameObject* copy = GameObject::Create("Parallax");
    copy->transform().SetPosition({12, 3, 1});
    auto* p = copy->AddComponent<Parallax>();
    p->cam = camera;
    p->depth = 0.5f;
    engine.Frame(kDt);
    camera->transform().SetPosition({14, 7, -10});
    engine.Frame(kDt);
    EXPECT_EQ(copy->transform().position(), Vector3(17, 3, 1));
}

TEST_F(CameraTest, CloudsDriftLeftAndReenterBeyondTheRightEdge) {
    AddTestSprite("cloud_test", 200, 50, 50, 25, 100);  // reaches 1.5 right, 0.5 left of its pivot
    GameObject* camera = GameObject::Create("Camera");
    auto* cam = camera->AddComponent<Camera>();
    cam->orthographicSize = 9;  // half width 16
    GameObject* group = GameObject::Create("Clouds");
    group->transform().SetPosition({-18.2f, 6, 2});
    GameObject* piece = GameObject::Create("Cloud", group);
    piece->AddComponent<engine::SpriteRenderer>()->SetSprite("cloud_test");
    auto* clouds = group->AddComponent<Clouds>();
    clouds->cam = cam;
    clouds->speed = 10;
    engine.Frame(kDt);  // -18.4: its right edge within one unit of the view's left edge at -16
    EXPECT_NEAR(group->transform().position().x, -18.4f, 1e-5f);
    engine.Frame(kDt);  // -18.6: more than one unit past it, so it wraps to 16 + 0.5 + 1
    EXPECT_FLOAT_EQ(group->transform().position().x, 17.5f);
    EXPECT_FLOAT_EQ(group->transform().position().y, 6);
    EXPECT_FLOAT_EQ(group->transform().position().z, 2);
}

TEST_F(CameraTest, SkyCoversTheBand) {
    AddTestSprite("sky_wide", 400, 200, 200, 100, 100);
    AddTestSprite("sky_tall", 100, 400, 50, 200, 100);
    struct Case {
        const char* sprite;
        BGFitter::Align align;
        engine::Vector2 part;
        float scale, y;
    };
    // o = 5, camera at y = 5; W/H = 16/9.
    const Case cases[] = {
        {"sky_wide", BGFitter::Align::center, {1, 1}, 5, 5},  // aspect 2 > 16/9: height fit, 10 / 2
        {"sky_tall", BGFitter::Align::center, {1, 1}, 10 * 16.0f / 9, 5},  // aspect 1/4: width fit
        // Lower edge on the top band's lower edge (y 5), upper edge on the bottom band's upper edge.
        {"sky_wide", BGFitter::Align::up, {0.5f, 0.5f}, 2.5f, 5 + 2.5f},
        {"sky_wide", BGFitter::Align::down, {0.5f, 0.5f}, 2.5f, 5 - 2.5f},
        // A band twice as wide as high for its height: the width decides, 16/9 * 10 / 4.
        {"sky_wide", BGFitter::Align::up, {1, 0.5f}, 40.0f / 9, 5 + 40.0f / 9 * 0.5f * 2},
    };
    for (const Case& c : cases) {
        GameObject* camera = GameObject::Create("Camera");
        camera->transform().SetPosition({3, 5, -10});
        auto* cam = camera->AddComponent<Camera>();
        cam->orthographicSize = 5;
        GameObject* sky = GameObject::Create("Sky");
        sky->transform().SetPosition({0, 0, 7});
        auto* back = sky->AddComponent<engine::SpriteRenderer>();
        back->SetSprite(c.sprite);
        auto* fitter = sky->AddComponent<BGFitter>();
        fitter->cam = cam;
        fitter->back = back;
        fitter->align = c.align;
        fitter->partOfScreen = c.part;
        engine.Frame(kDt);
        EXPECT_NEAR(sky->transform().localScale().x, c.scale, 1e-4f) << c.sprite;
        EXPECT_NEAR(sky->transform().position().x, 3, 1e-5f);
        EXPECT_NEAR(sky->transform().position().y, c.y, 1e-4f) << c.sprite << static_cast<int>(c.align);
        EXPECT_FLOAT_EQ(sky->transform().position().z, 7);
        engine::DestroyImmediate(camera);
        engine::DestroyImmediate(sky);
    }
}

TEST_F(CameraTest, ColorMixerMultipliesInOrder) {
    auto* mixer = GameObject::Create("Mixer")->AddComponent<ColorMixer>();
    mixer->result = {0, 0, 0, 0};
    engine.Frame(kDt);
    EXPECT_EQ(mixer->result, engine::Color{});  // no colours: white
    mixer->colors = {{0.5f, 1, 0.25f, 1}, {0.5f, 0.5f, 1, 0.5f}};
    engine.Frame(kDt);
    EXPECT_EQ(mixer->result, (engine::Color{0.25f, 0.5f, 0.25f, 0.5f}));
}

}  // namespace
