#include "game/core/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/MenuManager.h"

namespace VexoTools::Common {

void SceneLoader::Load(const std::string& scene, bool loadingMenuNow) { Begin(scene, scene, loadingMenuNow, true); }

void SceneLoader::Load(int buildIndex, bool loadingMenuNow) {
    Begin(engine::SceneManager::NameOf(buildIndex), std::to_string(buildIndex), loadingMenuNow, true);
}

SceneLoader* SceneLoader::Preload(const std::string& scene) { return Begin(scene, scene, false, false); }

SceneLoader* SceneLoader::Preload(int buildIndex) {
    return Begin(engine::SceneManager::NameOf(buildIndex), std::to_string(buildIndex), false, false);
}

SceneLoader* SceneLoader::Begin(const std::string& sceneName, const std::string& label, bool loadingMenuNow, bool activate) {
    // One scene change at a time (a double click on a button must not load twice).
    if (SceneLoader* running = underWay_.get(); running && running->ao && !running->ao->isDone) {
        engine::Log::Warning("Not loading " + label + ": a load is under way");
        return running;
    }
    auto* loader = engine::GameObject::Create("Loading_" + label)->AddComponent<SceneLoader>();
    loader->loadingMenuNow = loadingMenuNow;
    // The menu may outlive the loader by a frame; without a loader there is no progress to tell.
    loader->dataProvider->GetData = [self = engine::Ref<SceneLoader>(loader)] { return self ? self->ProgressProvider() : 0.0f; };
    loader->startTime = engine::Time::realtimeSinceStartup();
    underWay_ = loader;
    loader->StartCoroutine(loader->Loading(sceneName, label, activate));
    return loader;
}

void SceneLoader::SetAllowSceneActivation(bool allow) {
    allowSceneActivation_ = allow;
    if (ao) ao->allowSceneActivation = allow;
}

void SceneLoader::ShowLoadingMenu() {
    MenuManager::Instance()->ShowMenu("LoadingMenu", false, std::any(dataProvider), true, true);
    loadingMenuShowed = true;
}

engine::Routine SceneLoader::Loading(std::string sceneName, std::string label, bool activate) {
    if (loadingMenuNow) ShowLoadingMenu();
    ao = nullptr;
    SetAllowSceneActivation(activate);
    // A name the engine does not know (or a build index out of range) starts no operation.
    if (!sceneName.empty() && engine::SceneManager::Has(sceneName)) ao = engine::SceneManager::LoadSceneAsync(sceneName);
    engine::Log::Info("Loading " + label);
    if (!ao) co_return;
    ao->allowSceneActivation = allowSceneActivation_;
    while (!ao->isDone) {
        progress = ao->progress;
        if (allowSceneActivation_ && !loadingMenuShowed) {
            const float elapsed = engine::Time::realtimeSinceStartup() - startTime;
            if (elapsed > kQuietSeconds && progress / elapsed < kSlowRate) ShowLoadingMenu();
        }
        co_await engine::NextFrame();
    }
}

}  // namespace VexoTools::Common
