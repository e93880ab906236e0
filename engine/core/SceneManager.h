#pragma once
// Scenes by name and build index. A load switches at the start of a later frame: the old scene's
// objects are destroyed (those marked to survive stay), the builder makes the new one, its
// components get Awake/OnEnable, then sceneLoaded is raised. One background load runs at a time: a
// second one requested while it is under way is ignored (its operation never completes); an
// immediate load replaces background ones requested before it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace engine {

class Scene;

struct AsyncOperation {
    float progress = 0;               // rises over the load's frames; 0.9 while held back; 1 when done
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Build index = order of registration. loadFrames: frames a background load takes.
    static void Register(const std::string& name, Builder builder, int loadFrames = 3);
    static bool Has(const std::string& name);
    static int sceneCountInBuildSettings();
    static std::string NameOf(int buildIndex);

    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene& GetActiveScene();
    static Event<Scene&>& sceneLoaded();
};

}  // namespace engine
