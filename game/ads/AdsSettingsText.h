#pragma once
// Reading the ads settings text, apart from its download so it builds without the network and
// the interface (game_ads_settings, fuzzed on its own). The AdsSettings members that parse and
// apply the text live in AdsSettingsText.cpp; these are the helpers both files use.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ads_text {

std::string_view Trim(std::string_view s);
// A whole-text integer with optional surrounding white space and sign; false otherwise.
bool ParseInt(std::string_view s, int& out);
bool ParseFloat(std::string_view s, float& out);
int IntOrZero(std::string_view s);
// The value of the first entry named `key`; `found` says whether there is one.
std::string Lookup(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view key, bool& found);

}  // namespace ads_text
