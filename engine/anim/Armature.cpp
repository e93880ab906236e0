/*
 * Plays one clip of a shared animation set at a time and tells listeners when it starts and when
 * loops end. Begin checks the index, binds the tracks if needed and resets the clock; Advance then
 * moves the clock, applies the pose and raises the events. Starting, jumping, stopping or
 * replacing the data changes the generation counter, so an Advance still raising events can tell
 * that a listener took over.
 */
#include "engine/anim/Armature.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// The binding is not copied, since it points at the other object's descendants; the copy binds its
// own in Awake or Begin.
Armature::Armature(const Armature& other) : AnimatedComponent(other), timeScale(other.timeScale), data_(other.data_) {}

void Armature::SetData(std::shared_ptr<const AnimationSet> data) {
    if (data && data->kind != AnimationSet::Kind::Armature) {
        Log::Error(data->file + ": holds animator states, not armature animations");
        data = nullptr;
    }
    data_ = std::move(data);
    // The binding holds raw pointers into the old set, which may be freed by now, so it must go
    // too. The next Begin binds the new set.
    binding_.Unbind();
    current_ = -1;
    playing_ = startPending_ = busy_ = false;
    ++generation_;
}

const std::vector<std::string>& Armature::animationNames() const {
    static const std::vector<std::string> none;
    return data_ ? data_->names : none;
}

const std::string& Armature::lastAnimationName() const {
    static const std::string none;
    return current_ >= 0 ? data_->names[static_cast<size_t>(current_)] : none;
}

void Armature::Awake() {
    if (data_ && !binding_.bound()) binding_.Bind(*data_, *gameObject());
}

bool Armature::Begin(int index, const char* what) {
    const std::string objectName = gameObject() ? gameObject()->name : std::string();
    if (!data_) {
        Log::Warning("armature on \"" + objectName + "\": " + what + " without animation data");
        return false;
    }
    if (index < 0 || index >= animationCount()) {
        Log::Warning("armature on \"" + objectName + "\": " + what + " animation " + std::to_string(index) + " of " +
                     std::to_string(animationCount()) + " in " + data_->file);
        return false;
    }
    if (!binding_.bound() && gameObject()) binding_.Bind(*data_, *gameObject());
    current_ = index;
    time_ = 0;
    loops_ = 0;
    ++generation_;
    return true;
}

bool Armature::Play(std::string_view name, int playTimes) {
    // Without data the index stays -1 and Begin logs the reason; only an unknown name is reported
    // here.
    const int index = data_ ? data_->IndexOf(name) : -1;
    if (index < 0 && data_) {
        Log::Warning("armature on \"" + (gameObject() ? gameObject()->name : std::string()) + "\": no animation \"" +
                     std::string(name) + "\" in " + data_->file);
        return false;
    }
    return Play(index, playTimes);
}

bool Armature::Play(int index, int playTimes) {
    if (!Begin(index, "play")) return false;
    playTimes_ = playTimes < 0 ? data_->clips[static_cast<size_t>(index)].playTimes : playTimes;
    playing_ = true;
    startPending_ = true;
    busy_ = true;
    // Shows the first pose at once; force rewrites active and sprite tracks even when the same
    // clip is replayed.
    binding_.Apply(current_, 0, true);
    return true;
}

bool Armature::GotoAndStopByProgress(std::string_view name, float progress) {
    const int index = data_ ? data_->IndexOf(name) : -1;
    if (index < 0 && data_) {
        Log::Warning("armature on \"" + (gameObject() ? gameObject()->name : std::string()) + "\": no animation \"" +
                     std::string(name) + "\" in " + data_->file);
        return false;
    }
    return GotoAndStopByProgress(index, progress);
}

bool Armature::GotoAndStopByProgress(int index, float progress) {
    if (!Begin(index, "jump to")) return false;
    time_ = static_cast<double>(std::clamp(progress, 0.0f, 1.0f)) * data_->clips[static_cast<size_t>(index)].duration;
    playTimes_ = 1;
    playing_ = startPending_ = busy_ = false;
    binding_.Apply(current_, time_, false);
    return true;
}

void Armature::Stop() {
    playing_ = startPending_ = busy_ = false;
    ++generation_;
}

bool Armature::Dispatch(std::string_view type, unsigned generation) {
    const ObjectId self = id();
    AnimationEvent e{type, data_->names[static_cast<size_t>(current_)], current_, this};
    listeners_.Dispatch(e, self);
    // A listener may destroy this armature, so members are read only after Resolve has found it
    // again.
    return Object::Resolve(self) == this && generation_ == generation && data_;
}

void Armature::Advance(float dt) {
    if (startPending_) {
        startPending_ = false;
        if (!Dispatch(AnimationEvent::kStart, generation_)) return;  // gone, or a listener played another
    }
    if (!playing_) {
        busy_ = false;
        return;
    }
    const double duration = data_->clips[static_cast<size_t>(current_)].duration;
    time_ += static_cast<double>(dt) * timeScale;
    int ended = 0;
    // One long frame can end several loops: an endless 0.5 s clip advanced by 1.2 s from 0 ends
    // two and leaves time_ at 0.2.
    while (time_ + PoseBinding::kTimeEpsilon >= duration) {
        ++ended;
        ++loops_;
        if (playTimes_ > 0 && loops_ >= playTimes_) {
            time_ = duration;
            playing_ = busy_ = false;
            break;
        }
        // The slack can end a loop slightly early, which would leave a tiny negative time without
        // the max.
        time_ = std::max(0.0, time_ - duration);
    }
    binding_.Apply(current_, time_, false);
    // Clock and pose are settled before listeners run; one that replays or stops the armature
    // drops the remaining loop events.
    const unsigned generation = generation_;
    for (int i = 0; i < ended; ++i)
        if (!Dispatch(AnimationEvent::kLoopComplete, generation)) return;
}

}  // namespace engine
