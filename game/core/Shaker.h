#pragma once
// A visible refusal: the UI element shakes sideways for a moment (beside the refusal sound), on
// unscaled time so a paused or slowed level still shows it. A shake while one runs starts over from
// the same resting place.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class Shaker : public engine::Component {
public:
    static constexpr float kSeconds = 0.35f;
    static constexpr float kAmplitude = 16;  // reference units
    static constexpr float kHertz = 9;

    // Shakes the object's RectTransform; an object without one is left alone.
    static void Shake(engine::GameObject* target);

    bool shaking() const { return left_ > 0; }
    void Update() override;

private:
    float left_ = 0;
    engine::Vector2 home_;
};
