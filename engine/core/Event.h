#pragma once
// Event<Args...>: a designer-bound list of callbacks (a button's onClick, a worm's ondeath).
// A listener bound to a component method holds a weak reference, so it is skipped once the target
// is gone and is re-pointed when a template containing both is copied.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    void AddListener(Callback cb) { listeners_.push_back({Ref<Object>(), {}, std::move(cb)}); }
    template <class T>
    void AddListener(T* target, void (T::*method)(Args...)) {
        listeners_.push_back({Ref<Object>(target),
                              [method](Object* o, Args... a) { (static_cast<T*>(o)->*method)(a...); },
                              {}});
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        // A copy, so a callback may add or remove listeners of this event.
        auto snapshot = listeners_;
        for (auto& l : snapshot) {
            if (l.free) l.free(args...);
            else if (Object* o = l.target.object()) l.bound(o, args...);
        }
    }

private:
    struct Listener {
        Ref<Object> target;
        std::function<void(Object*, Args...)> bound;
        Callback free;
    };
    std::vector<Listener> listeners_;
};

}  // namespace engine
