/*
 * Drives scene loads frame by frame in simulated time and checks when the loading menu appears,
 * when the new scene replaces the old one and which requests are refused. The fixture registers a
 * quick and a slow scene and a menu template whose component records its showing in static fields.
 * A scene-loaded listener collects scene names, and objects such as "current" and "quick" mark
 * which scene is alive. Tests start a load, advance the engine a known number of frames and
 * compare the records.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/core/DataProvider.h"
#include "game/core/LoadingMenu.h"
#include "game/core/MenuManager.h"
#include "game/core/SceneLoader.h"

using namespace engine;
using namespace VexoTools::Common;
using framework_test::LogCapture;

namespace {

constexpr float kFrame = 0.02f;

// The loading menu notes when it is shown and what progress its provider reports then.
class RecordingLoadingMenu : public LoadingMenu {
public:
    // Static because the menu is created from a template during a load, so a test has no instance
    // to ask, and because the records must remain readable after the menu is gone with its scene.
    static inline int shows = 0;
    static inline float shownAt = -1;
    static inline std::shared_ptr<DataProvider> provider;
    void OnShow(const std::any& data) override {
        ++shows;
        shownAt = Time::realtimeSinceStartup();
        // The cast needs the payload to hold exactly this shared pointer type and throws
        // otherwise. Keeping a share lets a test query the provider after the loader is destroyed.
        provider = std::any_cast<std::shared_ptr<DataProvider>>(data);
    }
};

struct SceneLoaderTest : ::testing::Test {
    Engine engine;
    LogCapture log;
    std::vector<std::string> loaded;
    void SetUp() override {
        // Static records carry over from one test to the next, so they are cleared before anything
        // can be shown.
        RecordingLoadingMenu::shows = 0;
        RecordingLoadingMenu::shownAt = -1;
        RecordingLoadingMenu::provider.reset();
        Resources::Register("Menus/LoadingMenu", [](GameObject& tpl) {
            auto* menu = tpl.AddComponent<RecordingLoadingMenu>();
            menu->menuName = "LoadingMenu";
            menu->image = GameObject::Create("Spinner", &tpl);
        });
        // Background loads of 10 frames (0.2 s) and of 100 frames (2 s).
        SceneManager::Register("Quick", [](Scene&) { GameObject::Create("quick"); }, 10);
        SceneManager::Register("Slow", [](Scene&) { GameObject::Create("slow"); }, 100);
        SceneManager::sceneLoaded().AddListener([this](Scene& s) { loaded.push_back(s.name); });
        GameObject::Create("current");
    }
    void RunUntilLoaded(int maxFrames) {
        // Stops at the first scene that loads; the frame limit turns a load that never finishes
        // into a failed check instead of an endless loop. With a name already in the list no frame
        // is run.
        for (int i = 0; i < maxFrames && loaded.empty(); ++i) engine.Frame(kFrame);
    }
};

TEST_F(SceneLoaderTest, AQuickLoadNeverShowsTheLoadingMenu) {
    // The false asks for no menu up front. Ten frames take 0.2 s, well short of the half second
    // after which it would appear.
    SceneLoader::Load("Quick", false);
    EXPECT_NE(GameObject::Find("Loading_Quick"), nullptr);
    EXPECT_TRUE(log.Has("Loading Quick"));
    RunUntilLoaded(50);
    EXPECT_EQ(loaded, std::vector<std::string>{"Quick"});
    EXPECT_EQ(RecordingLoadingMenu::shows, 0);
    EXPECT_EQ(GameObject::Find("current"), nullptr);
    EXPECT_EQ(GameObject::Find("Loading_Quick"), nullptr);  // went with the old scene
}

TEST_F(SceneLoaderTest, ASlowLoadShowsTheLoadingMenuAfterHalfASecond) {
    const float start = Time::realtimeSinceStartup();
    SceneLoader::Load("Slow", false);
    SceneLoader* loader = GameObject::Find("Loading_Slow")->GetComponent<SceneLoader>();
    RunUntilLoaded(24);
    EXPECT_EQ(RecordingLoadingMenu::shows, 0);  // 0.48 s
    // These two frames reach 0.50 s and 0.52 s. The delay has to be exceeded, and rounding in the
    // float clock decides which of the two shows the menu, so the checks allow both.
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    ASSERT_EQ(RecordingLoadingMenu::shows, 1);  // first check past 0.5 s
    EXPECT_GT(RecordingLoadingMenu::shownAt - start, 0.5f);
    EXPECT_LE(RecordingLoadingMenu::shownAt - start, 0.5f + 2 * kFrame);
    EXPECT_TRUE(loader->loadingMenuShowed);
    ASSERT_TRUE(RecordingLoadingMenu::provider);
    // The provider reads the loader's current progress rather than a copy made when the menu was
    // shown.
    EXPECT_FLOAT_EQ(RecordingLoadingMenu::provider->GetData(), loader->progress);
    EXPECT_GT(loader->progress, 0.0f);

    // The spinner turns clockwise at 120 degrees per second of game time.
    auto* menu = FindObjectOfType<LoadingMenu>();
    ASSERT_NE(menu, nullptr);
    const float before = menu->image->transform().localRotation();
    // 25 frames of 0.02 s are half a second, so 120 degrees per second gives 60, negative because
    // clockwise lowers the angle.
    engine.RunFrames(25, kFrame);
    EXPECT_NEAR(menu->image->transform().localRotation() - before, -60.0f, 0.01f);

    RunUntilLoaded(100);
    EXPECT_EQ(loaded, std::vector<std::string>{"Slow"});
    EXPECT_EQ(RecordingLoadingMenu::shows, 1);
    EXPECT_EQ(FindObjectOfType<LoadingMenu>(true), nullptr);
    EXPECT_EQ(RecordingLoadingMenu::provider->GetData(), 0.0f);  // its loader is gone
}

TEST_F(SceneLoaderTest, LoadingMenuNowShowsItBeforeTheFirstFrame) {
    SceneLoader::Load("Quick", true);
    EXPECT_EQ(RecordingLoadingMenu::shows, 1);
    RunUntilLoaded(50);
    EXPECT_EQ(RecordingLoadingMenu::shows, 1);
    EXPECT_EQ(loaded, std::vector<std::string>{"Quick"});
}

TEST_F(SceneLoaderTest, PreloadWaitsUntilActivationIsAllowed) {
    SceneLoader* loader = SceneLoader::Preload("Slow");
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->allowSceneActivation());
    // 150 frames are more than the 100 the scene needs, so only the missing permission holds it
    // back. Progress waits at 0.9 and the old scene stays alive.
    engine.RunFrames(150, kFrame);
    EXPECT_TRUE(loaded.empty());
    EXPECT_NE(GameObject::Find("current"), nullptr);
    EXPECT_FLOAT_EQ(loader->progress, 0.9f);
    EXPECT_EQ(RecordingLoadingMenu::shows, 0);  // held loads never show it
    loader->SetAllowSceneActivation(true);
    engine.Frame(kFrame);
    EXPECT_EQ(loaded, std::vector<std::string>{"Slow"});
    EXPECT_EQ(GameObject::Find("current"), nullptr);
}

// A double click on a button that loads: the second request is ignored, the scene is built once.
TEST_F(SceneLoaderTest, ALoadWhileAnotherIsUnderWayIsIgnored) {
    SceneLoader::Load("Quick", false);
    engine.RunFrames(2, kFrame);
    SceneLoader::Load("Quick", false);
    // Asking for the menu at once does not get round the refusal: no loader object is created and
    // no menu is shown.
    SceneLoader::Load("Slow", true);
    EXPECT_EQ(GameObject::Find("Loading_Slow"), nullptr);
    EXPECT_EQ(RecordingLoadingMenu::shows, 0);
    // Long enough for "Quick" and then "Slow" one after the other, about 110 frames, so a request
    // that had been queued instead of dropped would show up in the list.
    engine.RunFrames(150, kFrame);
    EXPECT_EQ(loaded, std::vector<std::string>{"Quick"});
    EXPECT_NE(GameObject::Find("quick"), nullptr);
}

TEST_F(SceneLoaderTest, BuildIndexAndUnknownScenes) {
    SceneLoader::Load(1, false);  // "Slow" by build index
    EXPECT_NE(GameObject::Find("Loading_1"), nullptr);
    EXPECT_TRUE(log.Has("Loading 1"));
    RunUntilLoaded(200);
    EXPECT_EQ(loaded, std::vector<std::string>{"Slow"});

    // The list is emptied so that the check at the end can tell that neither unknown scene was
    // loaded.
    loaded.clear();
    SceneLoader::Load("Nowhere", true);
    // The failed request for "Nowhere" does not count as a load under way, so this one is still
    // taken up. It gets a loader object, but one without a load operation.
    SceneLoader* byIndex = SceneLoader::Preload(42);
    EXPECT_TRUE(log.Has("Loading Nowhere"));
    EXPECT_TRUE(log.Has("Loading 42"));
    EXPECT_FALSE(byIndex->ao);
    engine.RunFrames(10, kFrame);
    EXPECT_TRUE(loaded.empty());
    EXPECT_NE(GameObject::Find("slow"), nullptr);  // the current scene stays
}

}  // namespace
