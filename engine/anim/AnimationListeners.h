#pragma once
// The listeners of one armature, by event type. Listeners may add or remove listeners (themselves
// included) while an event is dispatched: added ones hear from the next event on, removed ones are
// not called again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/core/Object.h"

namespace engine {

class AnimationListeners {
public:
    using ListenerId = uint32_t;  // 0 is no listener
    using Callback = std::function<void(const AnimationEvent&)>;

    // type is AnimationEvent::kStart or kLoopComplete; any other type is refused with 0.
    ListenerId Add(std::string_view type, Callback callback);
    // Bound to a component's method: skipped once that component is gone; removable by method.
    template <class T>
    ListenerId Add(std::string_view type, T* target, void (T::*method)(const AnimationEvent&)) {
        const ObjectId id = target->id();
        ListenerId l = Add(type, [id, method](const AnimationEvent& e) {
            if (Object* o = Object::Resolve(id)) (static_cast<T*>(o)->*method)(e);
        });
        if (l) {
            entries_.back()->target = id;
            std::memcpy(entries_.back()->method, &method, std::min(sizeof method, sizeof entries_.back()->method));
        }
        return l;
    }
    void Remove(ListenerId id);
    template <class T>
    void Remove(std::string_view type, T* target, void (T::*method)(const AnimationEvent&)) {
        unsigned char key[sizeof entries_.back()->method] = {};
        std::memcpy(key, &method, std::min(sizeof method, sizeof key));
        RemoveBound(type, target->id(), key);
    }
    void Clear();
    size_t count() const;

    // Calls the listeners of event.type in the order they were added. Stops at once if a listener
    // destroys the owner of this list (whose id is ownerId).
    void Dispatch(const AnimationEvent& event, ObjectId ownerId);

private:
    struct Entry {
        ListenerId id;
        int type;
        Callback callback;
        ObjectId target;
        unsigned char method[16] = {};
        bool removed = false;
    };
    static int TypeOf(std::string_view type);
    void RemoveBound(std::string_view type, ObjectId target, const unsigned char* key);
    void Sweep();

    std::vector<std::unique_ptr<Entry>> entries_;  // stable addresses while a listener runs
    ListenerId nextId_ = 0;
    int dispatching_ = 0;
};

}  // namespace engine
