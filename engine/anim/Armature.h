#pragma once
// Armature: plays the animations of an armature file on the object's descendants.
//
//   auto* a = obj->AddComponent<Armature>();
//   a->SetData(AnimationLibrary::LoadArmature("assets/anim/axe.json"));
//   a->AddEventListener(AnimationEvent::kLoopComplete, this, &Axe::OnLoop);
//   a->Play(0);                        // index or name; the animation's own play count
//   float t = a->playTime();           // seconds into the current loop
//
// Animations advance in the engine's animation phase by scaled time times timeScale; "start" and
// "loopComplete" are raised there too. A template copy takes the designer fields and the shared
// data, not what is playing nor the listeners.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatedComponent.h"
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/AnimationListeners.h"
#include "engine/anim/AnimationSet.h"
#include "engine/anim/PoseBinding.h"

namespace engine {

class Armature : public AnimatedComponent {
public:
    using ListenerId = AnimationListeners::ListenerId;

    Armature() = default;
    Armature(const Armature& other);

    // ---- designer-set
    void SetData(std::shared_ptr<const AnimationSet> data);  // an armature set (LoadArmature)
    const std::shared_ptr<const AnimationSet>& data() const { return data_; }
    float timeScale = 1;  // multiplies the game's scaled time; 0 freezes this armature

    // ---- the animation list
    const std::vector<std::string>& animationNames() const;
    int animationCount() const { return static_cast<int>(animationNames().size()); }

    // ---- playing
    // Starts an animation from its beginning. playTimes: -1 the animation's own count, 0 for ever,
    // n that many loops, after which it stops on its last pose. False (and a log line) when absent.
    bool Play(std::string_view name, int playTimes = -1);
    bool Play(int index, int playTimes = -1);
    // Shows the pose at progress (0..1 of the duration) and holds it, stopped; raises no event.
    bool GotoAndStopByProgress(std::string_view name, float progress);
    bool GotoAndStopByProgress(int index, float progress);
    void Stop();  // holds the present pose

    bool isPlaying() const { return playing_; }
    int lastAnimationIndex() const { return current_; }  // the most recently started, -1 before any
    const std::string& lastAnimationName() const;        // "" before any
    float playTime() const { return static_cast<float>(time_); }  // seconds into the current loop
    int completedLoops() const { return loops_; }

    // ---- events ("start", "loopComplete"); listeners are told in the order they were added
    ListenerId AddEventListener(std::string_view type, AnimationListeners::Callback callback) {
        return listeners_.Add(type, std::move(callback));
    }
    template <class T>
    ListenerId AddEventListener(std::string_view type, T* target, void (T::*method)(const AnimationEvent&)) {
        return listeners_.Add(type, target, method);
    }
    void RemoveEventListener(ListenerId id) { listeners_.Remove(id); }
    template <class T>
    void RemoveEventListener(std::string_view type, T* target, void (T::*method)(const AnimationEvent&)) {
        listeners_.Remove(type, target, method);
    }

    void Awake() override;

protected:
    void Advance(float dt) override;

private:
    bool Begin(int index, const char* what);
    bool Dispatch(std::string_view type, unsigned generation);  // false once this armature is gone or replayed

    std::shared_ptr<const AnimationSet> data_;
    PoseBinding binding_;
    AnimationListeners listeners_;
    int current_ = -1;
    double time_ = 0;       // seconds into the current loop
    int playTimes_ = 0;     // loops to play, 0 for ever
    int loops_ = 0;         // loops completed since the last Play
    bool playing_ = false;
    bool startPending_ = false;
    unsigned generation_ = 0;  // changes at every Play, jump and Stop, so events can tell
};

}  // namespace engine
