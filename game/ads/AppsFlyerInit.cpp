/*
 * Hands the developer key to the attribution library at Start, provided it has the exact length
 * and consists of letters and digits.
 */
#include "game/ads/AppsFlyerInit.h"

#include <algorithm>
#include <cctype>

#include "engine/analytics/Attribution.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

bool AppsFlyerInit::IsValidKey(std::string_view key) {
    // Without the cast a negative char would be undefined behaviour in isalnum.
    return key.size() == kKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void AppsFlyerInit::Start() {
    if (!IsValidKey(devKey)) {
        engine::Log::Warning(kNoKeyLog);
        return;
    }
    engine::Attribution::SetDeveloperKey(devKey);
    engine::Attribution::Init(devKey, gameObject()->name);
}
