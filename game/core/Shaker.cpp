/*
 * Swings a UI element sideways around its resting place with a fading sine. Shake arms the timer,
 * and Update plays the swing and finally puts the element back exactly.
 */
#include "game/core/Shaker.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

void Shaker::Shake(engine::GameObject* target) {
    if (!target) return;
    auto* rect = target->GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    Shaker* s = target->GetComponent<Shaker>();
    if (!s) s = target->AddComponent<Shaker>();
    if (!s) return;
    // Mid-shake the position is off centre; storing it as home then would leave the element
    // displaced afterwards.
    if (!s->shaking()) s->home_ = rect->anchoredPosition();
    s->left_ = kSeconds;
}

void Shaker::Update() {
    if (left_ <= 0) return;
    auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    left_ -= engine::Time::unscaledDeltaTime();
    if (left_ <= 0) {
        rect->SetAnchoredPosition(home_);
        return;
    }
    const float t = kSeconds - left_;
    // The swing fades linearly: with 0.175 s left its limit is 8 units, half of kAmplitude.
    const float offset = kAmplitude * (left_ / kSeconds) * std::sin(t * kHertz * 2 * engine::Mathf::PI);
    rect->SetAnchoredPosition({home_.x + offset, home_.y});
}
