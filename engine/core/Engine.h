#pragma once
// The engine instance: owns every scene object, the loaded scenes, the delayed calls and routines,
// and runs one frame in the fixed order below. One engine is current at a time (tests make their own).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

// An engine module that takes part in the frame (input, physics, UI, animation, drawing).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void ReadInput() {}
    virtual void FixedStep(float /*dt*/) {}  // one physics step, then its contact callbacks
    virtual void UIEvents() {}
    virtual void Animate(float /*dt*/) {}
    virtual void Draw() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& Current();
    static bool HasCurrent();

    // One frame of `frameSeconds` unscaled time. In headless runs (the default) real time advances
    // by the same amount, so runs repeat exactly; a window run sets realTimeFromClock.
    void Frame(float frameSeconds);
    void RunFrames(int frames, float frameSeconds);
    bool realTimeFromClock = false;
    bool quitRequested = false;

    void AddSystem(EngineSystem* s);
    void RemoveSystem(EngineSystem* s);
    // A system the engine keeps until it is destroyed (after every object has gone).
    EngineSystem* AddOwnedSystem(std::unique_ptr<EngineSystem> s);
    template <class T>
    T* FindSystem() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Objects.
    GameObject* CreateObject(std::string name, GameObject* parent);
    GameObject* CreateTemplate(std::string name);  // an inactive tree that later copies come from
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    void Destroy(GameObject* o);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* o);
    void DestroyImmediate(Component* c);
    // DestroyImmediate on each child of parent, last first, until none is left.
    void DestroyChildrenImmediate(GameObject& parent);
    void DontDestroyOnLoad(GameObject* o);

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : all_)
            if (c && Findable(c, includeInactive))
                if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : all_)
            if (c && Findable(c, includeInactive))
                if (T* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Root objects of the loaded scenes, active scene first, then the survivors.
    std::vector<GameObject*> Roots() const;

    // Activation runs inside these calls unless a build is in progress (then at its end, in order).
    void BeginBuild() { ++building_; }
    void EndBuild();

    // Start order: components of a class with a lower order start before those of a higher one
    // when they are due in the same frame; within one order they keep the order they became due
    // in (creation order within one build). Classes match exactly, subclasses have their own entry;
    // every class not named has order 0. A scene's wiring sets the orders while it is built; each
    // scene load begins with none.
    void SetStartOrder(std::type_index type, int order);
    template <class T>
    void SetStartOrder(int order) { SetStartOrder(std::type_index(typeid(T)), order); }
    int StartOrderOf(const Component& c) const;
    void ClearStartOrders() { startOrders_.clear(); }

    // Scenes.
    void RegisterScene(const std::string& name, SceneManager::Builder b, int loadFrames);
    bool HasScene(const std::string& name) const { return sceneIndex_.count(name) != 0; }
    int sceneCount() const { return static_cast<int>(sceneList_.size()); }
    std::string SceneName(int index) const;
    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    Scene& activeScene() { return *active_; }
    uint64_t sceneLoads() const { return sceneLoads_; }  // scenes activated so far
    Event<Scene&> sceneLoaded;

    // Named templates (see Resources).
    void RegisterResource(const std::string& path, std::function<void(GameObject&)> builder);
    bool HasResource(const std::string& path) const;
    GameObject* LoadResource(const std::string& path);
    std::vector<std::string> ListResources(const std::string& folder) const;

    // Delayed calls (Component::Invoke and friends).
    void Schedule(Component* c, const MethodKey& key, std::function<void()> call, float delay, float rate);
    bool IsInvoking(const Component* c, const MethodKey* key) const;
    void CancelInvoke(const Component* c, const MethodKey* key);

    RoutineScheduler& routines() { return routines_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    struct Invocation {
        Ref<Component> target;
        const Component* owner;
        MethodKey key;
        std::function<void()> call;
        double due;
        float rate;
        uint64_t seq;
        bool cancelled = false;
    };
    struct SceneEntry {
        std::string name;
        SceneManager::Builder builder;
        int loadFrames;
    };
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> op;  // null for an immediate load
        int framesDone = 0;
    };

    // Phases of Frame().
    void ApplySceneChange();
    void StartPending();
    void RunFixedSteps();
    void RunUpdate();
    void RunInvokes();
    void RunLateUpdate();
    void FlushDestroyed();

    void ActivateScene(int index);
    void DestroyAll(Scene& scene);
    void Register(Component* c);
    void Unregister(Component* c);
    void HierarchyChanged(GameObject& o);             // parent or activeSelf changed
    void SetHierarchyActive(GameObject& root, bool active);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c, bool stopRoutines);
    void QueueStart(Component& c);
    void Free(GameObject* o);
    bool Findable(const Component* c, bool includeInactive) const;
    void AddRoot(GameObject* o, Scene* s);
    void RemoveRoot(GameObject* o);

    template <class F>
    void ForEachSystem(F&& f);

    RoutineScheduler routines_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // holes where objects were freed
    std::vector<Component*> all_;                       // creation order, holes
    std::vector<Component*> updates_, fixedUpdates_, lateUpdates_;
    size_t holes_[4] = {};
    size_t objectHoles_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<std::pair<std::type_index, int>> startOrders_;  // few entries: a scan beats a map
    std::vector<Ref<Component>> deferred_;              // activations waiting for EndBuild
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<Invocation> invocations_;
    // Vectors lent to the calls that walk a subtree (see Scratch in Engine.cpp).
    std::vector<std::vector<GameObject*>> objectScratch_;
    std::vector<std::vector<Ref<GameObject>>> objectRefScratch_;
    std::vector<std::vector<Ref<Component>>> componentRefScratch_;
    uint64_t invokeSeq_ = 0;
    uint64_t creationSeq_ = 0;
    int building_ = 0;
    double fixedAccumulator_ = 0;

    std::vector<SceneEntry> sceneList_;
    std::map<std::string, int> sceneIndex_;
    std::unique_ptr<Scene> active_;
    uint64_t sceneLoads_ = 0;
    std::unique_ptr<Scene> persistent_;   // objects marked to survive loads
    GameObject* templateHolder_ = nullptr; // inactive root in persistent_ holding templates
    std::vector<PendingLoad> pendingLoads_;
    struct ResourceEntry {
        std::string path;
        std::function<void(GameObject&)> builder;
        Ref<GameObject> built;
    };
    std::vector<ResourceEntry> resources_;
    double realStart_;
    Engine* previous_ = nullptr;
};

// Free functions in the style the game's code expects.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(original, parent);
}
inline void Destroy(GameObject* o) { Engine::Current().Destroy(o); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }
inline void DestroyImmediate(GameObject* o) { Engine::Current().DestroyImmediate(o); }
inline void DontDestroyOnLoad(GameObject* o) { Engine::Current().DontDestroyOnLoad(o); }
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
