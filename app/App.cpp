#include "app/App.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/script/Script.h"
#include "app/script/ScriptRunner.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformError.h"
#include "engine/platform/SettingsFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsError.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameSettings.h"

namespace inchworm {
namespace {

// The first scene of a build that has no game scenes yet.
void BuildEmpty(engine::Scene&) { engine::GameObject::Create("Main Camera"); }

}  // namespace

int RunApp(const AppOptions& options) {
    // The whole script is parsed first: a bad line stops the run before anything has happened.
    std::unique_ptr<ScriptRunner> runner;
    if (!options.script.empty()) {
        try {
            runner = std::make_unique<ScriptRunner>(Script::Load(options.script));
        } catch (const ScriptError& e) {
            std::printf("script: %s\n", e.what());
            std::fflush(stdout);
            return 1;
        }
    }
    if (options.clock) engine::WallClock::Set(*options.clock);

    // Storage first: without a readable device identifier no stored progress can be trusted, so
    // the game stops with the reason instead of starting over on the player's behalf.
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::SettingsFile> settings;
    try {
        if (!options.dataDir.empty()) engine::Platform::SetDataFolder(options.dataDir);
        const auto& data = engine::Platform::DataFolder();
        engine::Platform::OpenLogFile(data);
        engine::Platform::DeviceUniqueIdentifier();
        prefs = std::make_unique<engine::PlayerPrefs>(data / engine::PlayerPrefs::kFileName);
        engine::PlayerPrefs::SetInstance(prefs.get());
        settings = std::make_unique<engine::SettingsFile>(data / engine::SettingsFile::kFileName, GameSettings::Defaults());
        for (auto& [key, value] : options.settings) settings->Override(key, value);
        GameSettings::Install(settings.get());
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return 1;
    }

    engine::Engine engine;
    engine::Input input(engine);
    engine.AddOwnedSystem(std::make_unique<engine::ui::EventSystem>());
    engine::SceneManager::Register("Empty", BuildEmpty, 1);
    const std::string first = options.scene.empty() ? engine::SceneManager::NameOf(0) : options.scene;
    if (!engine::SceneManager::Has(first)) {
        engine::Log::Error("unknown scene \"" + first + "\"");
        return 2;
    }
    engine::SceneManager::LoadScene(first);
    if (!options.headless) engine.realTimeFromClock = true;
    int frame = 0;
    while (!engine.quitRequested && (!options.frames || frame < *options.frames)) {
        if (runner && runner->BeforeFrame(engine) != ScriptRunner::Status::Running) break;
        engine.Frame(options.frameTime);
        ++frame;
    }
    int code = 0;
    if (runner) {
        runner->Stop(engine.quitRequested ? "the game quit" : "the frame limit was reached");
        std::printf("%s\n", runner->report().c_str());
        std::fflush(stdout);
        code = runner->exitCode();
    }
    prefs->Save();
    GameSettings::Install(nullptr);
    return code;
}

}  // namespace inchworm
