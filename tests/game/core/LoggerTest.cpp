/*
 * Checks three logging helpers against the captured engine log and, for two of them, an on-screen
 * Text. Logger makes itself on demand and finds its console by tag, VexoLogger works only while a
 * placed instance exists, and EnableTracker reports its own state changes. Each test builds the
 * engine before any capture, so start-up lines stay out of the comparisons.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/EnableTracker.h"
#include "game/core/Logger.h"
#include "game/core/VexoLogger.h"

using namespace engine;
using namespace engine::ui;
using framework_test::LogCapture;
using VexoUtils::EnableTracker;
using VexoUtils::Logger;
using VexoUtils::VexoLogger;

namespace {

TEST(LoggerTest, ConsoleIsFoundByTagEvenWhenItComesLater) {
    Engine engine;
    LogCapture log;
    Logger* logger = Logger::Instance();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->gameObject()->name, "Logger");
    EXPECT_EQ(Logger::Instance(), logger);
    logger->Log("before");  // no console yet: engine log only
    auto* consoleGo = GameObject::Create("Console");
    consoleGo->tag = "Console";
    auto* label = consoleGo->AddComponent<Text>();
    logger->Log("one");
    logger->Log("two");
    // "before" is missing, as lines logged without a console are not replayed once one appears.
    EXPECT_EQ(label->text(), "one\ntwo\n");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"before", "one", "two"}));
    logger->Clear();
    EXPECT_EQ(label->text(), "");
}

TEST(LoggerTest, InstanceTakesALoggerPlacedInTheScene) {
    Engine engine;
    auto* placed = GameObject::Create("Placed")->AddComponent<Logger>();
    EXPECT_EQ(Logger::Instance(), placed);
}

TEST(VexoLoggerTest, SilentWithoutInstanceOrWhenDisabledPrefixesOnConsole) {
    Engine engine;
    LogCapture log;
    VexoLogger::Log("nobody");
    EXPECT_TRUE(log.lines.empty());

    auto* go = GameObject::Create("VexoLogger");
    auto* label = GameObject::Create("Label")->AddComponent<Text>();
    auto* vl = go->AddComponent<VexoLogger>();
    vl->console = label;
    VexoLogger::Log("a");
    VexoLogger::LogWarning("b");
    VexoLogger::LogError("c");
    // The marks for warnings and errors appear on the label alone; the engine log gets the plain
    // text and a level instead.
    EXPECT_EQ(label->text(), "a\n!!!!!b\n?????c\n");
    EXPECT_EQ(log.levels, (std::vector<Log::Level>{Log::Level::Info, Log::Level::Warning, Log::Level::Error}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a", "b", "c"}));

    vl->disable = true;
    VexoLogger::Log("hidden");
    // Disabling silences the engine log too, so the count stays at 3.
    EXPECT_EQ(log.lines.size(), 3u);
    vl->disable = false;
    VexoLogger::Clear();
    EXPECT_EQ(label->text(), "");
}

TEST(VexoLoggerTest, ASecondCopyRemovesItself) {
    Engine engine;
    auto* first = GameObject::Create("First")->AddComponent<VexoLogger>();
    // A Ref turns false when its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> second(GameObject::Create("Second"));
    // Null because the copy destroys its whole object while it is being added.
    EXPECT_EQ(second->AddComponent<VexoLogger>(), nullptr);
    EXPECT_FALSE(second);  // gone at once, not at the end of the frame
    EXPECT_EQ(VexoLogger::instance.get(), first);
}

TEST(EnableTrackerTest, WarnsOnEveryEnableAndDisable) {
    Engine engine;
    LogCapture log;
    auto* go = GameObject::Create("Tracked");
    auto* t = go->AddComponent<EnableTracker>();
    go->SetActive(false);
    go->SetActive(true);
    t->SetEnabled(false);
    // The first line comes from adding the component to an active object; the two SetActive calls
    // and SetEnabled give the other three.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Enabled", "Disabled", "Enabled", "Disabled"}));
    EXPECT_EQ(log.levels, std::vector<Log::Level>(4, Log::Level::Warning));
}

}  // namespace
