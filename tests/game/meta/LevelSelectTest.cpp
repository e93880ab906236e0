// The level map scene as the game builds it, in a headless engine with the real store on disk.
#include "game/core/Shaker.h"
#include "game/meta/LevelSelect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/SpriteSource.h"
#include "game/art/MapArt.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/Settings.h"
#include "game/meta/LevelIcon.h"
#include "game/meta/LivesRecoverer.h"
#include "tests/game/play/LevelWorld.h"

using game::art::MapArt;

namespace {

constexpr float kPictureAspect = 3;  // the test's map picture is three times as tall as wide

void AddSprite(const std::string& name, int w, int h) {
    engine::SpriteSource& source = engine::SpriteSource::Main();
    engine::Sprite s;
    s.name = name;
    s.texture = source.AddTexture(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255));
    s.rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    source.Add(std::move(s));
}

engine::AudioClipPtr Clip(const char* name) { return engine::AudioClip::FromFloat(name, 1, 8000, std::vector<float>(8000, 0)); }

class LevelSelectTest : public ::testing::Test {
protected:
    // A game with `levels` levels whose store the setup prepares; then the map opens and runs its
    // first frame.
    void Open(int levels, const std::function<void()>& setup = {}) {
        world.reset();
        std::vector<LevelData> list(static_cast<size_t>(levels), LevelWorld::ShortLevel(6, 20, 10, 0));
        world = std::make_unique<LevelWorld>(list);
        for (const char* s : {"level_icon_unstarted", "level_icon_started", "level_icon_passed", "level_icon_withstar"}) AddSprite(s, 18, 18);
        AddSprite(MapArt::kPicture, 100, static_cast<int>(100 * kPictureAspect));
        if (setup) setup();
        engine::SceneManager::LoadScene("LevelSelect");
        world->Run(LevelWorld::kFrame);
        // The scene places its own library; the test swaps in clips it can recognise.
        SFXLibrary* sounds = SFXLibrary::instance ? SFXLibrary::instance : engine::GameObject::Create("SFX")->AddComponent<SFXLibrary>();
        sounds->noSFX = noSFX;
        sounds->tapSFX = {tapSFX};
        map = engine::FindObjectOfType<LevelSelect>();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        world.reset();
        Settings::isDebugBuild = false;
        engine::SpriteSource::Main().Clear();  // the test's pictures go before the process's statics
    }
    static void Seen() { MyPlayerPrefs::SetValue(V::IsMapShowed, true); }
    LevelIcon* Icon(int level) {
        auto* o = engine::GameObject::Find("Level" + std::to_string(level + 1) + "Icon");
        return o ? o->GetComponent<LevelIcon>() : nullptr;
    }
    std::string Sprite(int level) {
        const auto& s = Icon(level)->img->sprite();
        return s ? s->name : "";
    }
    std::string Text(const std::string& name) { return engine::GameObject::Find(name)->GetComponent<engine::ui::Text>()->text(); }
    float Scroll() { return map->scroller->value(); }
    bool Playing(const engine::AudioClipPtr& clip) { return SFXPlayer::instance && SFXPlayer::instance->IsPlaying(clip); }

    std::unique_ptr<LevelWorld> world;
    LevelSelect* map = nullptr;
    engine::AudioClipPtr noSFX = Clip("no"), tapSFX = Clip("tap");
};

TEST_F(LevelSelectTest, OnlyExistingLevelsGetIconsEvenWhenTheNextIndexIsOpenOrInADebugBuild) {
    // Finishing the last of two levels opens index 2, which has no level description.
    Open(2, [] { MyPlayerPrefs::SetValue(V::IsLevelOpened, true, "2"); });
    EXPECT_EQ(map->Icons().size(), 2u);
    EXPECT_FALSE(world->Active("Level3Icon"));
    EXPECT_TRUE(world->Active("MapPoint30"));  // the road has room for more levels

    Open(2, [] { Settings::isDebugBuild = true; });
    EXPECT_EQ(map->Icons().size(), 2u);
    EXPECT_FALSE(world->Active("Level3Icon"));
    EXPECT_TRUE(Icon(1)->canPlay());
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, 0), 10000);
    EXPECT_EQ(Text("LblBalance"), "10000");
}

TEST_F(LevelSelectTest, FirstVisitSweepsOnceWithInputBlockedAndHidesTheNoLivesPanel) {
    Open(12, [] { MyPlayerPrefs::SetValue(V::Lives, 0); });
    EXPECT_TRUE(world->Active("Block"));
    EXPECT_FALSE(world->Active("NoLivesPanel"));
    EXPECT_EQ(Scroll(), 0);
    // The block takes the press, so the icon under it is not pressed.
    EXPECT_FALSE(world->Click("Level1Icon"));

    world->Run(5.4f);
    EXPECT_TRUE(world->Active("Block"));
    EXPECT_LT(Scroll(), 1);
    world->Run(0.2f);
    EXPECT_FALSE(world->Active("Block"));
    EXPECT_EQ(Scroll(), 1);
    EXPECT_TRUE(MyPlayerPrefs::GetValue(V::IsMapShowed, false));
    EXPECT_FALSE(world->Active("NoLivesPanel"));

    // The next visit skips the sweep and tells the player there are no lives.
    engine::SceneManager::LoadScene("LevelSelect");
    world->Run(LevelWorld::kFrame);
    EXPECT_FALSE(world->Active("Block"));
    EXPECT_TRUE(world->Active("NoLivesPanel"));
}

TEST_F(LevelSelectTest, ScrollStartsFromTheCurrentLevel) {
    const struct {
        int current;
        float scroll;
    } cases[] = {{3, 1}, {27, 0}, {10, 1 - 10.0f / 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        Open(30, [&] {
            Seen();
            MyPlayerPrefs::SetValue(V::CurrentLevel, c.current);
        });
        EXPECT_NEAR(Scroll(), c.scroll, 1e-4f);
        // The map is fitted to its picture, icons stand on their points, the worm on the current one.
        const auto* mapRect = map->map.get();
        EXPECT_NEAR(mapRect->rect().height, kPictureAspect * mapRect->rect().width, 0.5f);
        for (int i : {0, c.current, 29}) {
            const auto* icon = Icon(i)->GetComponent<engine::ui::RectTransform>();
            EXPECT_NEAR(icon->position().y, map->points[static_cast<size_t>(i)]->position().y, 0.01f);
        }
        EXPECT_NEAR(map->dancingWorm->position().y, Icon(c.current)->GetComponent<engine::ui::RectTransform>()->position().y, 0.01f);
        EXPECT_FALSE(world->Active("LevelNum" + std::to_string(c.current + 1)));
        EXPECT_TRUE(world->Active("LevelNum" + std::to_string(c.current + 2)));
        // The view follows the bar: at 1 the map's start (its bottom) is in view.
        const auto* port = map->map->gameObject()->transform().parent()->gameObject()->GetComponent<engine::ui::RectTransform>();
        const float bottomGap = mapRect->GetScreenRect().y - port->GetScreenRect().y;
        const float room = mapRect->GetScreenRect().height - port->GetScreenRect().height;
        EXPECT_NEAR(-bottomGap / room, 1 - c.scroll, 1e-3f);
    }
}

TEST_F(LevelSelectTest, IconsShowTheStoredStateAndOnlyOpenedOnesPlay) {
    Open(5, [] {
        Seen();
        for (int i : {2, 3}) {
            MyPlayerPrefs::SetValue(V::IsLevelOpened, true, std::to_string(i));
            MyPlayerPrefs::SetValue(V::IsLevelPassed, true, std::to_string(i));
        }
        MyPlayerPrefs::SetValue(V::IsLevelWStar, true, "3");
        MyPlayerPrefs::SetValue(V::BestTime, 75, "2");
        MyPlayerPrefs::SetValue(V::IsLevelOpened, true, "4");
    });
    // A fresh install opens level 0; level 1 stays closed.
    EXPECT_TRUE(MyPlayerPrefs::GetValue(V::IsLevelOpened, false, "0"));
    EXPECT_EQ(Sprite(0), "level_icon_started");
    EXPECT_EQ(Sprite(1), "level_icon_unstarted");
    EXPECT_EQ(Sprite(2), "level_icon_passed");
    EXPECT_EQ(Sprite(3), "level_icon_withstar");
    EXPECT_EQ(Sprite(4), "level_icon_started");
    EXPECT_FALSE(world->Active("ImgTime1"));
    EXPECT_FALSE(world->Active("ImgTime2"));
    EXPECT_EQ(Text("LblTime3"), "01:15");
    EXPECT_EQ(Text("LblTime4"), "--:--");  // passed without a best time: the designer's text

    // A closed level only refuses, with a sound and a shake.
    ASSERT_TRUE(world->Click("Level2Icon"));
    const Shaker* shake = engine::GameObject::Find("Level2Icon")->GetComponent<Shaker>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    world->Run(0.1f);
    EXPECT_TRUE(Playing(noSFX));
    EXPECT_EQ(world->SceneName(), "LevelSelect");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::CurrentLevel, -1), 0);

    // An opened one stores the level and starts it (scrolled up a little: the counters' band
    // takes the top of the screen).
    map->scroller->SetValue(0.9f);
    world->Run(0.05f);
    ASSERT_TRUE(world->Click("Level5Icon"));
    EXPECT_TRUE(Playing(tapSFX));
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::CurrentLevel, -1), 4);
    world->Run(1);
    EXPECT_EQ(world->SceneName(), "Game");
}

TEST_F(LevelSelectTest, AnOpenedIconWithNoLivesShowsThePanelAndKeepsTheCurrentLevel) {
    Open(3, [] {
        Seen();
        MyPlayerPrefs::SetValue(V::Lives, 0);
        MyPlayerPrefs::SetValue(V::IsLevelOpened, true, "1");
    });
    ASSERT_TRUE(world->Active("NoLivesPanel"));
    ASSERT_TRUE(world->Click("BtnNoLivesClose"));
    EXPECT_FALSE(world->Active("NoLivesPanel"));

    ASSERT_TRUE(world->Click("Level2Icon"));
    EXPECT_TRUE(world->Active("NoLivesPanel"));
    EXPECT_TRUE(Playing(noSFX));
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::CurrentLevel, -1), 0);
    world->Run(1);
    EXPECT_EQ(world->SceneName(), "LevelSelect");

    // The race refuses the same way.
    ASSERT_TRUE(world->Click("BtnNoLivesClose"));
    ASSERT_TRUE(world->Click("BtnRace"));
    EXPECT_TRUE(world->Active("NoLivesPanel"));
}

TEST_F(LevelSelectTest, LivesCounterAndHeart) {
    const struct {
        int lives;
        const char* text;
        bool recovering;
    } cases[] = {{30, "x30", false}, {1500, "x999", false}, {999, "x999", false}, {20, "x20", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lives);
        Open(1, [&] {
            Seen();
            MyPlayerPrefs::SetValue(V::Lives, c.lives);
        });
        world->Run(0.1f);
        EXPECT_EQ(Text("LblLives"), c.text);
        EXPECT_EQ(world->Active("LblPlusOne"), c.recovering);
        const float fill = map->redHeart->fillAmount;
        if (!c.recovering) EXPECT_EQ(fill, 1);
        else EXPECT_NEAR(fill, 1 - LivesRecoverer::instance->timeToNextLive / LivesRecoverer::instance->nextLiveTime, 1e-5f);
    }
}

TEST_F(LevelSelectTest, BoostersOfALevelLeftBeforeItStartedArePaidBack) {
    Open(1, [] {
        MyPlayerPrefs::SetValue(V::Balance, 40);
        MyPlayerPrefs::SetValue(V::ReturnMoney, 150);
    });
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 190);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::ReturnMoney, -1), 0);
    EXPECT_EQ(Text("LblBalance"), "190");

    // Paid once: the next visit finds nothing to return.
    engine::SceneManager::LoadScene("LevelSelect");
    world->Run(LevelWorld::kFrame);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 190);
}

}  // namespace
