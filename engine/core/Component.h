#pragma once
// Base of every behaviour attached to a scene object, with the lifecycle callbacks, delayed calls
// by method and routines. Awake runs once when the component first becomes active; OnEnable and
// OnDisable run inside the call that activates, deactivates, enables or disables; Start runs once,
// before the first Update.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

// A method's identity for delayed calls: the member pointer's bytes.
using MethodKey = std::array<unsigned char, 16>;
template <class T>
MethodKey KeyOf(void (T::*m)()) {
    static_assert(sizeof(m) <= sizeof(MethodKey));
    MethodKey k{};
    std::memcpy(k.data(), &m, sizeof(m));
    return k;
}

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);  // a template copy: designer fields only, fresh state
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    const std::string& tag() const;
    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}

    // Delayed calls on scaled time; they end with the component.
    template <class T>
    void Invoke(void (T::*method)(), float delay) { Schedule(KeyOf(method), Bind(method), delay, -1); }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float delay, float rate) { Schedule(KeyOf(method), Bind(method), delay, rate); }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        const MethodKey k = KeyOf(method);
        return IsInvokingKey(&k);
    }
    bool IsInvoking() const { return IsInvokingKey(nullptr); }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        const MethodKey k = KeyOf(method);
        CancelKey(&k);
    }
    void CancelInvoke() { CancelKey(nullptr); }

    // Routines run at once up to their first wait; they stop when the object is deactivated or the
    // component destroyed, not when the component is only disabled.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Which callbacks a class overrides, so the frame calls only those; and how to copy it.
    struct TypeInfo {
        std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
        bool start = false, update = false, fixedUpdate = false, lateUpdate = false;
    };
    template <class T>
    static const TypeInfo& TypeInfoFor() {
        static const TypeInfo info = [] {
            TypeInfo i;
            if constexpr (std::is_copy_constructible_v<T>)
                i.clone = [](const Component& c) -> std::unique_ptr<Component> { return std::make_unique<T>(static_cast<const T&>(c)); };
            i.start = !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
            i.update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
            i.fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
            i.lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
            return i;
        }();
        return info;
    }

private:
    friend class GameObject;
    friend class Engine;
    template <class T>
    std::function<void()> Bind(void (T::*method)()) {
        T* self = static_cast<T*>(this);
        return [self, method] { (self->*method)(); };
    }
    void Schedule(const MethodKey& key, std::function<void()> call, float delay, float rate);
    bool IsInvokingKey(const MethodKey* key) const;
    void CancelKey(const MethodKey* key);

    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    std::vector<RoutineHandle> routines_;
    uint64_t creationSeq_ = 0;
    size_t slots_[4] = {};  // indices in the engine's component lists
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
};

}  // namespace engine

// Component::GetComponent needs the whole GameObject; every user of a component gets it here.
#include "engine/core/GameObject.h"
