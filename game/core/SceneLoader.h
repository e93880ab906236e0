#pragma once
// Switches to another scene in the background. The loading menu ("LoadingMenu" from the resource
// folder "Menus") shows at once when asked, and otherwise only when a load is still running after
// half a second of real time, so quick loads never flash it. The loader's object belongs to the
// current scene and goes when the new scene replaces it.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "game/core/DataProvider.h"

namespace VexoTools::Common {

class SceneLoader : public engine::Component {
public:
    static constexpr float kQuietSeconds = 0.5f;   // real seconds before a slow load shows the menu
    static constexpr float kSlowRate = 5.0f;       // progress per second below which a load is slow

    // Loads and switches to the scene, by name or build index. While a load is under way another
    // is ignored, and the loader of the running one is returned.
    static void Load(const std::string& scene, bool loadingMenuNow);
    static void Load(int buildIndex, bool loadingMenuNow);
    // Loads without switching; set allowSceneActivation on the returned loader to switch.
    static SceneLoader* Preload(const std::string& scene);
    static SceneLoader* Preload(int buildIndex);

    float progress = 0;      // the load's progress, 0 to 1, every frame
    float startTime = 0;     // real seconds since start-up when loading began
    bool loadingMenuShowed = false;
    std::shared_ptr<engine::AsyncOperation> ao;
    bool loadingMenuNow = false;
    std::shared_ptr<DataProvider> dataProvider = std::make_shared<DataProvider>();

    bool allowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow);
    float ProgressProvider() const { return progress; }

private:
    static SceneLoader* Begin(const std::string& sceneName, const std::string& label, bool loadingMenuNow, bool activate);
    engine::Routine Loading(std::string sceneName, std::string label, bool activate);
    void ShowLoadingMenu();

    bool allowSceneActivation_ = true;
    static inline engine::Ref<SceneLoader> underWay_;
};

}  // namespace VexoTools::Common
