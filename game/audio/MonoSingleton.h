#pragma once
// Base of the components that exist once per run. Instance() returns the live one, else the first
// one found in the loaded scenes, else makes "Singleton of <type>" carrying a new one and calls its
// Init() once. A second copy removes itself (its object stays). Keeping the object across scene
// loads is the concrete class's business (its Init()).
#include <memory>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/core/Engine.h"

template <class T>
class MonoSingleton : public engine::Component {
public:
    static inline T* instance = nullptr;

    static T* Instance() {
        if (instance) return instance;
        if (T* found = engine::FindObjectOfType<T>()) {
            instance = found;
            return instance;
        }
        engine::GameObject* o = engine::GameObject::Create("Singleton of " + TypeName());
        T* created = o->AddComponent<T>();  // Awake runs here and registers it
        instance = created;
        created->Init();
        return instance;
    }

    virtual void Init() {}

    void Awake() override {
        if (instance && instance != this) {
            engine::Destroy(this);
            return;
        }
        instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static std::string TypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }
};
