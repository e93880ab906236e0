#include "app/App.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace inchworm {
namespace {

// The first scene of a build that has no game scenes yet.
void BuildEmpty(engine::Scene&) { engine::GameObject::Create("Main Camera"); }

}  // namespace

int RunApp(const AppOptions& options) {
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
    return 0;
}

}  // namespace inchworm
