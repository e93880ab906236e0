#pragma once
// Starts the install-attribution library with the developer key (a setting: a 22-character
// alphanumeric token) and this object's name for its callbacks. A missing or malformed key starts
// nothing and logs one line; the key itself is never logged or written.
#include <string>
#include <string_view>

#include "engine/core/Component.h"

class AppsFlyerInit : public engine::Component {
public:
    static constexpr size_t kKeyLength = 22;
    static constexpr const char* kNoKeyLog = "AppsFlyerInit: no valid attribution developer key in the settings; attribution not started";

    std::string devKey;  // from the settings file

    static bool IsValidKey(std::string_view key);
    void Start() override;
};
