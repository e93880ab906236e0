/*
 * Keeps an armature's listeners in the order they were added and calls those that match an event's
 * type. Removal only marks an entry; Sweep erases marked entries once no dispatch is running, so a
 * listener can change the list while it is being walked.
 */
#include "engine/anim/AnimationListeners.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/Log.h"

namespace engine {

int AnimationListeners::TypeOf(std::string_view type) {
    if (type == AnimationEvent::kStart) return 0;
    if (type == AnimationEvent::kLoopComplete) return 1;
    return -1;
}

AnimationListeners::ListenerId AnimationListeners::Add(std::string_view type, Callback callback) {
    const int t = TypeOf(type);
    if (t < 0 || !callback) {
        Log::Error("armature listener refused: unknown event type \"" + std::string(type) + "\" or no callback");
        assert(false && "armature events are \"start\" and \"loopComplete\"");
        return 0;
    }
    // nextId_ is raised before use, so ids start at 1 and 0 stays free to mean refused.
    entries_.push_back(std::make_unique<Entry>(Entry{++nextId_, t, std::move(callback), {}}));
    return nextId_;
}

void AnimationListeners::Remove(ListenerId id) {
    for (auto& e : entries_)
        if (e->id == id) e->removed = true;
    Sweep();
}

void AnimationListeners::RemoveBound(std::string_view type, ObjectId target, const unsigned char* key) {
    const int t = TypeOf(type);
    for (auto& e : entries_)
        if (e->type == t && e->target == target && std::memcmp(e->method, key, sizeof e->method) == 0) e->removed = true;
    Sweep();
}

void AnimationListeners::Clear() {
    for (auto& e : entries_) e->removed = true;
    Sweep();
}

size_t AnimationListeners::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->removed; }));
}

void AnimationListeners::Sweep() {
    if (dispatching_ == 0) std::erase_if(entries_, [](auto& e) { return e->removed; });
}

void AnimationListeners::Dispatch(const AnimationEvent& event, ObjectId ownerId) {
    const int t = TypeOf(event.type);
    const Object* owner = Object::Resolve(ownerId);
    ++dispatching_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (e->type != t || e->removed) continue;
        e->callback(event);
        // The list has been destroyed along with its owner, so not even dispatching_ may be
        // touched from here.
        if (Object::Resolve(ownerId) != owner) return;  // this list went with its owner
    }
    // A count, not a flag: when a listener dispatches again, the inner call must not sweep entries
    // the outer loop still walks.
    --dispatching_;
    Sweep();
}

}  // namespace engine
