#pragma once
// Whether a name is one the local nickname generator makes: a name of its list or 4 to 8 letters,
// followed by up to four digits, or "Player" followed by one to six digits.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace testnet {

inline bool IsGeneratedNick(const std::string& name, const std::vector<std::string>& list) {
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) ++digits;
    const std::string base = name.substr(0, name.size() - digits);
    if (base == "Player" && digits >= 1 && digits <= 6) return true;
    if (digits > 4) return false;
    if (std::find(list.begin(), list.end(), base) != list.end()) return true;
    return base.size() >= 4 && base.size() <= 8 &&
           std::all_of(base.begin(), base.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace testnet
