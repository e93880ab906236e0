/*
 * Plays one state of an AnimationSet at a time, raising its timed callbacks and posing the objects
 * through a PoseBinding. Play picks the state and sets busy_, without which the animation phase
 * does not call Advance. Play and SetData raise generation_, which is how an Advance notices that
 * one of its own callbacks changed the animation under it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// The binding and play position are not copied, since they belong to the other animator's object.
Animator::Animator(const Animator& other)
    : AnimatedComponent(other), speed(other.speed), data_(other.data_), callbacks_(other.callbacks_) {}

void Animator::SetData(std::shared_ptr<const AnimationSet> data) {
    if (data && data->kind != AnimationSet::Kind::Animator) {
        Log::Error(data->file + ": holds armature animations, not animator states");
        data = nullptr;
    }
    data_ = std::move(data);
    binding_.Unbind();
    current_ = -1;
    playing_ = busy_ = false;
    // Makes an Advance that is waiting on a callback return before it uses the replaced data.
    ++generation_;
}

Event<>& Animator::Callback(std::string_view name) {
    auto it = callbacks_.find(name);
    if (it == callbacks_.end()) it = callbacks_.emplace(std::string(name), Event<>()).first;
    return it->second;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ >= 0 ? data_->names[static_cast<size_t>(current_)] : none;
}

float Animator::normalizedTime() const {
    return current_ >= 0 ? static_cast<float>(time_ / data_->clips[static_cast<size_t>(current_)].duration) : 0.0f;
}

void Animator::Awake() {
    if (data_ && !binding_.bound()) binding_.Bind(*data_, *gameObject());
}

void Animator::OnEnable() {
    if (data_ && data_->entry >= 0) Play(data_->names[static_cast<size_t>(data_->entry)]);
}

bool Animator::Play(std::string_view state) {
    const std::string objectName = gameObject() ? gameObject()->name : std::string();
    if (!data_) {
        Log::Warning("animator on \"" + objectName + "\": play \"" + std::string(state) + "\" without animation data");
        return false;
    }
    const int index = data_->IndexOf(state);
    if (index < 0) {
        Log::Warning("animator on \"" + objectName + "\": no state \"" + std::string(state) + "\" in " + data_->file);
        return false;
    }
    if (!binding_.bound() && gameObject()) binding_.Bind(*data_, *gameObject());
    current_ = index;
    time_ = 0;
    nextEvent_ = 0;
    playing_ = busy_ = true;
    ++generation_;
    // Poses the first frame at once instead of waiting for the next animation phase.
    binding_.Apply(current_, 0, true);
    return true;
}

bool Animator::Raise(size_t event, unsigned generation) {
    const std::string& name = data_->clips[static_cast<size_t>(current_)].events[event].callback;
    auto it = callbacks_.find(name);
    if (it == callbacks_.end()) return true;  // nothing bound to it
    const ObjectId self = id();
    it->second.Invoke();
    // Resolve comes first because the callback may have destroyed this animator; members may be
    // read only after that. False tells Advance to stop.
    return Object::Resolve(self) == this && generation_ == generation && isActiveAndEnabled();
}

void Animator::Advance(float dt) {
    const auto& clip = data_->clips[static_cast<size_t>(current_)];
    const double length = clip.duration;
    const unsigned generation = generation_;
    time_ += static_cast<double>(dt) * speed;
    // Raises the events up to the play time; a loop end raises the rest of that loop's first.
    for (;;) {
        const bool loopEnds = time_ + PoseBinding::kTimeEpsilon >= length;
        const double upTo = loopEnds ? length : time_;
        while (nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= upTo + PoseBinding::kTimeEpsilon) {
            // The index moves on before the callback runs, so an event is not raised twice.
            if (!Raise(nextEvent_++, generation)) return;
        }
        if (!loopEnds) break;
        if (clip.playTimes != 0) {
            time_ = length;
            playing_ = busy_ = false;
            break;
        }
        // With length 1, a time of 0.9 and a step of 0.3 at speed 1, events up to 1 are raised
        // first, then the time wraps to 0.2 and the next pass raises those up to 0.2.
        time_ = std::max(0.0, time_ - length);
        nextEvent_ = 0;
    }
    binding_.Apply(current_, time_, false);
}

}  // namespace engine
