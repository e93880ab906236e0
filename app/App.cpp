#include "app/App.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformError.h"
#include "engine/platform/SettingsFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsError.h"
#include "game/core/GameSettings.h"

namespace inchworm {
namespace {

// The first scene of a build that has no game scenes yet.
void BuildEmpty(engine::Scene&) { engine::GameObject::Create("Main Camera"); }

}  // namespace

int RunApp(const AppOptions& options) {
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
        engine.Frame(options.frameTime);
        ++frame;
    }
    prefs->Save();
    GameSettings::Install(nullptr);
    return 0;
}

}  // namespace inchworm
