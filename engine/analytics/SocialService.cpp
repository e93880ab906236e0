/*
 * Keeps a started flag and one visibility callback in static state; Init sets both and calls
 * onInit before it returns.
 */
#include "engine/analytics/SocialService.h"

#include "engine/analytics/AnalyticsService.h"

namespace engine {
namespace {

struct State {
    bool initialized = false;
    std::function<void(bool)> onVisibility;
};
State& S() {
    static State s;
    return s;
}

}  // namespace

bool SocialService::IsInitialized() { return S().initialized; }

void SocialService::Init(std::function<void()> onInit, std::function<void(bool)> onVisibility) {
    // Set before onInit runs, so a callback that calls ActivateApp already passes its check.
    S().initialized = true;
    S().onVisibility = std::move(onVisibility);
    if (onInit) onInit();
}

void SocialService::ActivateApp() {
    if (!S().initialized) return;
    if (AnalyticsService* a = AnalyticsService::Current()) a->ServiceEvent("social", "activate");
}

void SocialService::SetGameShown(bool shown) {
    // Before Init and after Reset the callback is empty, and the call does nothing.
    if (S().onVisibility) S().onVisibility(shown);
}

void SocialService::Reset() { S() = State{}; }

}  // namespace engine
