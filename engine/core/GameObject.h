#pragma once
// A scene object: name, tag, physics layer, active flag, a transform in a hierarchy, and the
// components it owns. Objects are owned by the engine and reached through Ref<GameObject>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SmallVector.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// What the UI (the one module keeping one) derives from an object: its widget lists and layout bounds.
// The engine tells it of every change it depends on; it goes with the object, never copied.
class ObjectCache {
public:
    virtual ~ObjectCache() = default;
    virtual void ComponentsChanged() = 0;  // a component was added or removed
    virtual void LayoutChanged() = 0;      // the local scale, the parent or the set of children changed
};

class GameObject : public Object {
public:
    // A new active object at the root of the active scene (or under parent, keeping local zero pose).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    std::string tag = "Untagged";
    int layer = 0;  // physics layer, 0..31
    bool isStatic = false;  // never moves after it is built (ground, grass, backdrop)

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs Awake/OnEnable of the subtree at once; deactivation runs OnDisable and stops
    // the subtree's routines at once.
    void SetActive(bool active);
    Scene* scene() const;
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool isTemplate() const;  // lies inside the inactive template holder

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        // A component may remove itself (or its object) in its Awake: then there is none to return.
        return Attach(std::move(c), Component::TypeInfoFor<T>()) ? raw : nullptr;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    using ComponentList = SmallVector<std::unique_ptr<Component>, 2>;  // a sprite with a collider fits inline
    const ComponentList& components() const { return components_; }

    ObjectCache* cache() const { return cache_.get(); }
    void SetCache(std::unique_ptr<ObjectCache> cache) { cache_ = std::move(cache); }

    // First active object with that name / tag, in hierarchy order of the loaded scenes.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

private:
    friend class Engine;
    friend class Component;
    explicit GameObject(std::string name);
    bool Attach(std::unique_ptr<Component> c, const Component::TypeInfo& info);  // false: it removed itself
    template <class F>
    bool VisitSubtree(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!f(*this)) return false;
        for (int i = 0; i < transform_.childCount(); ++i)
            if (!transform_.GetChild(i)->gameObject()->VisitSubtree(includeInactive, f)) return false;
        return true;
    }

    Transform transform_{this};
    ComponentList components_;
    std::unique_ptr<ObjectCache> cache_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    Scene* scene_ = nullptr;  // the scene whose root list holds this object's root
    size_t slot_ = 0;         // index in the engine's object table
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
