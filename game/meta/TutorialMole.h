#pragma once
// A decorative mole of the tutorial: idles, shoots when a designer event calls Shoot, and hides
// for good when the worm comes near.
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class TutorialMole : public engine::Component {
public:
    static constexpr float kIdleSeconds = 2.5f;

    // Designer-set.
    engine::Ref<engine::GameObject> bulletPrefab;
    engine::Ref<engine::GameObject> stones;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void Play();
    void Shoot();
    void Hide();

private:
    void OnComplete(const engine::AnimationEvent& e);

    engine::Ref<engine::Armature> anim_;
    engine::Armature::ListenerId onComplete_ = 0;
    bool hide_ = false;
};
