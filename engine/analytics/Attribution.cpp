/*
 * Holds the key, the callback object's name and the started flag in one static state, and starts
 * only when Init brings the key stored earlier.
 */
#include "engine/analytics/Attribution.h"

#include "engine/analytics/AnalyticsService.h"

namespace engine {
namespace {

struct State {
    std::string key, callbackObject;
    bool started = false;
};
State& S() {
    static State s;
    return s;
}

}  // namespace

void Attribution::SetDeveloperKey(std::string_view key) { S().key = key; }

void Attribution::Init(std::string_view key, std::string_view callbackObject) {
    // Without the empty check, an empty key would match a state whose key was never set.
    if (key.empty() || key != S().key) return;
    S().callbackObject = callbackObject;
    S().started = true;
    if (AnalyticsService* a = AnalyticsService::Current()) a->ServiceEvent("attribution", "init");
}

bool Attribution::started() { return S().started; }
const std::string& Attribution::callbackObject() { return S().callbackObject; }
void Attribution::Reset() { S() = State{}; }

}  // namespace engine
