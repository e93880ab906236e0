#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

struct SceneTest : ::testing::Test {
    Engine engine;
    std::vector<std::string> loaded;
    void SetUp() override {
        Journal().clear();
        SceneManager::Register("Boot", [](Scene&) { GameObject::Create("boot")->AddComponent<Recorder>()->label = "boot"; }, 1);
        SceneManager::Register("Title", [](Scene&) {
            auto* go = GameObject::Create("title");
            auto* r = go->AddComponent<Recorder>();
            r->label = "title";  // set before Awake: the scene wakes after its builder
        }, 4);
        SceneManager::sceneLoaded().AddListener([this](Scene& s) { loaded.push_back(s.name); });
    }
};

TEST_F(SceneTest, LoadSwitchesNextFrameSurvivorsStayOthersGo) {
    SceneManager::LoadScene("Boot");
    EXPECT_TRUE(loaded.empty());
    engine.Frame(0.02f);
    EXPECT_EQ(loaded, std::vector<std::string>{"Boot"});
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Boot");
    auto* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> boot(GameObject::Find("boot"));
    Journal().clear();
    SceneManager::LoadScene("Title");
    engine.Frame(0.02f);
    EXPECT_FALSE(boot);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    // The old scene's objects went with their callbacks; the new scene woke before the notice.
    auto& j = Journal();
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j[0], "boot.OnDisable");
    EXPECT_EQ(j[1], "boot.OnDestroy");
    EXPECT_EQ(j[2], "title.Awake");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST_F(SceneTest, AsyncLoadRisesHoldsAtNinetyAndBuildsOnlyOnActivation) {
    auto op = SceneManager::LoadSceneAsync("Title");
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.02f);
        progress.push_back(op->progress);
    }
    const std::vector<float> expected{0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6) << i;
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("title"), nullptr);  // nothing of it exists while held
    op->allowSceneActivation = true;
    engine.Frame(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_NE(GameObject::Find("title"), nullptr);
    EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
}

// A double click on a button that loads in the background must not build the scene twice.
TEST_F(SceneTest, ABackgroundLoadWhileAnotherIsUnderWayIsIgnored) {
    auto first = SceneManager::LoadSceneAsync("Title");
    engine.Frame(0.02f);
    auto second = SceneManager::LoadSceneAsync("Title");
    auto other = SceneManager::LoadSceneAsync("Boot");
    for (int i = 0; i < 12; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(first->isDone);
    EXPECT_FALSE(second->isDone);
    EXPECT_FALSE(other->isDone);
    EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Title");
    // Once it is done, the next one goes.
    auto later = SceneManager::LoadSceneAsync("Boot");
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(later->isDone);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Title", "Boot"}));
}

struct Dropper : Component {
    Ref<GameObject> victim;
    void OnDisable() override { Destroy(victim.get()); }
};

// A Destroy made by the old scene's callbacks for an object that survives the change takes effect
// at the end of that frame, as any other.
TEST_F(SceneTest, ADestroyQueuedDuringTheTeardownForASurvivorIsKept) {
    SceneManager::LoadScene("Boot");
    engine.Frame(0.02f);
    GameObject* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> kept(keeper);
    GameObject::Find("boot")->AddComponent<Dropper>()->victim = keeper;
    SceneManager::LoadScene("Title");
    engine.Frame(0.02f);
    EXPECT_FALSE(kept) << "the request made during the teardown was dropped";
}

}  // namespace
