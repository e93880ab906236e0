#pragma once
// Animator: a small state machine for screen animations. Each state has a clip (length, loop flag,
// tracks as in armatures) and timed callbacks that call game code by name.
//
//   auto* a = obj->AddComponent<Animator>();
//   a->SetData(AnimationLibrary::LoadAnimator("assets/anim/countdown.json"));
//   a->Callback("Next").AddListener(countDown, &CountDown::Next);
//   a->Play("Count");
//
// Enabling the animator (or activating its object) restarts the file's entry state, if it names one.
// A state runs on scaled time times speed; a looping one repeats its callbacks every loop, another
// holds its last pose at its end. Callback bindings are designer wiring: template copies keep them,
// re-pointed to the copy's parts.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimatedComponent.h"
#include "engine/anim/AnimationSet.h"
#include "engine/anim/PoseBinding.h"
#include "engine/core/Event.h"

namespace engine {

class Animator : public AnimatedComponent {
public:
    Animator() = default;
    Animator(const Animator& other);

    // ---- designer-set
    void SetData(std::shared_ptr<const AnimationSet> data);  // an animator set (LoadAnimator)
    const std::shared_ptr<const AnimationSet>& data() const { return data_; }
    float speed = 1;  // multiplies the game's scaled time
    // The callback raised by the states' events of that name.
    Event<>& Callback(std::string_view name);

    // ---- playing
    bool Play(std::string_view state);  // restarts the state; false (and a log line) when absent
    const std::string& currentStateName() const;  // "" before any
    float stateTime() const { return static_cast<float>(time_); }  // seconds into the current loop
    float normalizedTime() const;  // 0..1 of the state's length
    bool isPlaying() const { return playing_; }  // false once a non-looping state reached its end

    void Awake() override;
    void OnEnable() override;

protected:
    void Advance(float dt) override;

private:
    bool Raise(size_t event, unsigned generation);  // false once this animator is gone, disabled or replayed

    std::shared_ptr<const AnimationSet> data_;
    std::map<std::string, Event<>, std::less<>> callbacks_;
    PoseBinding binding_;
    int current_ = -1;
    double time_ = 0;
    size_t nextEvent_ = 0;  // the first event of the current loop not yet raised
    bool playing_ = false;
    unsigned generation_ = 0;
};

}  // namespace engine
