/*
 * Ties a component to its object and to the current engine, which holds the delayed calls and runs
 * the routines. The component keeps only its own flags and the handles of routines it started, so
 * most calls here need a current engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// The other fields keep their defaults; copied list slots would point at the original's entries in
// the engine.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::tag() const { return gameObject_->tag; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Here only the flag changes; ActivateComponent reads it when the object becomes active.
    if (!gameObject_ || destroyed_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    Engine& e = Engine::Current();
    if (on) e.ActivateComponent(*this);
    else if (enableCalled_) {
        // Cleared first, so deactivating the object from within OnDisable does not call it again.
        enableCalled_ = false;
        OnDisable();
    }
}

void Component::Schedule(const MethodKey& key, std::function<void()> call, float delay, float rate) {
    Engine::Current().Schedule(this, key, std::move(call), delay, rate);
}

bool Component::IsInvokingKey(const MethodKey* key) const { return Engine::Current().IsInvoking(this, key); }

void Component::CancelKey(const MethodKey* key) { Engine::Current().CancelInvoke(this, key); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || destroyed_ || !gameObject_->activeInHierarchy()) {
        Log::Warning("routine not started: object \"" + (gameObject_ ? gameObject_->name : std::string()) + "\" is inactive");
        return {};
    }
    auto& sched = Engine::Current().routines();
    // Drops finished routines, which would otherwise pile up with each start.
    std::erase_if(routines_, [&](RoutineHandle h) { return !sched.IsAlive(h); });
    RoutineHandle h = sched.Start(this, std::move(routine));
    // A routine that ended without waiting is already gone.
    if (sched.IsAlive(h)) routines_.push_back(h);
    return h;
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (handle) Engine::Current().routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    // Walks a local list, so routines_ may change meanwhile.
    auto handles = std::move(routines_);
    routines_.clear();
    auto& sched = Engine::Current().routines();
    for (RoutineHandle h : handles) sched.Stop(h);
}

}  // namespace engine
