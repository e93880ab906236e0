#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ArtSpriteNames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/DataProvider.h"
#include "game/core/LoadingMenu.h"
#include "game/core/MenuManager.h"
#include "game/scenes/FrameworkTemplates.h"

using namespace engine;
using namespace engine::ui;
using namespace VexoTools::Common;
using game::scenes::FrameworkTemplates;

namespace {

// Every sprite name of the game art, each a 1 x 1 picture: the templates find theirs by name.
void FillSpriteSource() {
    // Static, so the names are collected once per process although each test fills the source
    // again.
    static const std::vector<std::string> names = ArtSpriteNames();
    SpriteSource& src = SpriteSource::Main();
    src.Clear();
    auto tex = src.AddTexture(1, 1, {255, 255, 255, 255});
    for (const std::string& n : names) src.Add(Sprite{n, tex, {0, 0, 1, 1}, {}, 100});
}

struct FrameworkTemplatesTest : ::testing::Test {
    // Declared before the event system, so it is built first and destroyed last.
    Engine engine;
    EventSystem events;
    void SetUp() override {
        Log::SetStderr(false);
        Screen::SetSize(1920, 1080);
        // The sprites go in before the templates are registered, as a template that looks up a
        // missing name would have no picture.
        FillSpriteSource();
        FrameworkTemplates::Register();
    }
    void TearDown() override {
        Screen::SetSize(1920, 1080);
        SpriteSource::Main().Clear();
        Log::SetStderr(true);
    }
    MenuManager* mm() { return MenuManager::Instance(); }
};

TEST_F(FrameworkTemplatesTest, EveryPictureOfTheTemplatesIsAGameSprite) {
    for (const char* path : {FrameworkTemplates::kAlertWindow, FrameworkTemplates::kLoadingMenu}) {
        GameObject* tpl = Resources::Load(path);
        ASSERT_NE(tpl, nullptr) << path;
        int pictures = 0;
        // The true includes inactive children, so parts that start hidden are checked as well. The
        // template's own root is left out.
        for (Image* img : tpl->GetComponentsInChildren<Image>(true))
            if (img->gameObject() != tpl) {
                EXPECT_TRUE(img->sprite()) << path << " " << img->gameObject()->name;
                ++pictures;
            }
        // Guards against a template without pictures, for which the loop above would pass without
        // checking anything.
        EXPECT_GT(pictures, 0) << path;
    }
}

TEST_F(FrameworkTemplatesTest, TheMenuCanvasShrinksTheReferenceAreaToFitTheScreen) {
    const struct {
        // The scale is the smaller of width / 1920 and height / 1080. At 1280 x 1024 that is 0.667
        // against 0.948, so the width decides; at 2560 x 1080 it is 1.333 against 1, so the height
        // does.
        int w, h;
        float scale;
    } screens[] = {{1920, 1080, 1.0f}, {960, 540, 0.5f}, {1280, 1024, 1280.0f / 1920}, {2560, 1080, 1.0f}, {1080, 2340, 1080.0f / 1920}};
    Canvas* canvas = mm()->canvas.get();
    ASSERT_NE(canvas, nullptr);
    for (const auto& s : screens) {
        Screen::SetSize(s.w, s.h);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), s.scale) << s.w << "x" << s.h;
    }
    // The alert fills the canvas: its rectangle is the screen.
    Screen::SetSize(1280, 1024);
    AlertWindow* w = mm()->alertWindow.get();
    ASSERT_NE(w, nullptr);
    const Rect r = w->GetComponent<RectTransform>()->GetScreenRect();
    EXPECT_FLOAT_EQ(r.width, 1280);
    EXPECT_FLOAT_EQ(r.height, 1024);
}

TEST_F(FrameworkTemplatesTest, ClicksOnTheAlertButtonsAnswerThroughHitTesting) {
    // Keeps each answer in order, so a callback that ran twice or not at all would show as well as
    // a wrong one.
    std::vector<bool> answers;
    mm()->ShowAlert("Buy?", 0, 0, [&](bool a) { answers.push_back(a); }, "No", "Yes");
    AlertWindow* w = mm()->alertWindow.get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblAccept->text(), "Yes");
    engine.Frame(0.02f);
    EXPECT_EQ(events.ClickAt(w->btnAccept->gameObject()), w->btnAccept->gameObject());
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(w->gameObject()->activeSelf());

    mm()->ShowAlert("Buy?", 0, 0, [&](bool a) { answers.push_back(a); }, "No", "Yes");
    EXPECT_EQ(events.ClickAt(w->btnRefuse->gameObject()), w->btnRefuse->gameObject());
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));

    // Only an accept button: the refuse button is gone, and a click at its place hits the panel.
    mm()->ShowAlert("Done", 0, 0, [&](bool a) { answers.push_back(a); }, "", "OK");
    // The hidden button still has a rectangle, which gives the place where it would be.
    const Vector2 refuseAt = w->btnRefuse->GetComponent<RectTransform>()->GetScreenRect().center();
    EXPECT_EQ(events.ClickTargetAt(refuseAt), nullptr);
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(FrameworkTemplatesTest, TheLoadingMenuSpinsClockwiseAndFollowsTheProgress) {
    auto provider = std::make_shared<DataProvider>();
    float progress = 0.25f;
    // Captures the local by reference, so changing `progress` later reaches the menu without
    // showing it again.
    provider->GetData = [&] { return progress; };
    mm()->ShowMenu("LoadingMenu", false, std::any(provider), true, true);
    auto it = mm()->menus.find("LoadingMenu");
    ASSERT_NE(it, mm()->menus.end());
    auto* menu = dynamic_cast<LoadingMenu*>(it->second.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->image);
    ASSERT_TRUE(menu->progressBar);
    EXPECT_NE(menu->image->transform().parent(), nullptr);
    const float before = menu->image->transform().localRotation();
    engine.RunFrames(50, 0.02f);  // one second of game time
    // 50 frames of 0.02 s make one second, and the menu turns 120 degrees in it; the minus sign
    // means clockwise.
    EXPECT_NEAR(menu->image->transform().localRotation() - before, -120.0f, 0.01f);
    EXPECT_FLOAT_EQ(menu->progressBar->fillAmount, 0.25f);
    progress = 3;  // out of range: the bar stays full
    engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(menu->progressBar->fillAmount, 1.0f);
}

}  // namespace
