/*
 * Opens the placeholder ad and counts its time down in a coroutine; Close judges by the time left
 * whether the ad had run its course.
 */
#include "game/ads/DummyAd.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

engine::GameObject* DummyAd::Panel() const { return panel ? panel.get() : gameObject(); }

void DummyAd::Show(float t) {
    Panel()->SetActive(true);
    timer_ = t;
    if (lblTimer) lblTimer->gameObject()->SetActive(false);
    // An earlier countdown must end first, or two routines would both lower timer_.
    if (routine_) StopCoroutine(routine_);
    routine_ = {};
    if (t > 0) routine_ = StartCoroutine(Timer());
}

engine::Routine DummyAd::Timer() {
    if (lblTimer) lblTimer->gameObject()->SetActive(true);
    while (timer_ > 0) {
        // Rounded up, so 2.3 seconds left reads 3 and the last second reads 1.
        if (lblTimer) lblTimer->SetText(std::to_string(static_cast<int>(std::ceil(timer_))));
        co_await engine::NextFrame{};
        timer_ -= engine::Time::unscaledDeltaTime();
    }
    if (lblTimer) lblTimer->gameObject()->SetActive(false);
}

void DummyAd::Close() {
    const bool finished = timer_ <= 0;
    if (routine_) StopCoroutine(routine_);
    routine_ = {};
    onClose.Invoke(finished);
    Panel()->SetActive(false);
}
