#pragma once
// The system language as an English language name ("English", "Russian", ...), from the POSIX
// locale variables in their order of precedence: LC_ALL, then LC_MESSAGES, then LANG; the first
// one set and not empty decides. A locale "ll_CC.codeset@modifier" maps by its language code
// "ll" (ISO 639-1, table in Locale.cpp; Norwegian's nb/nn/no and Serbian/Croatian sr/hr share a
// name); "C" and "POSIX" mean "English"; an unset locale or a code missing from the table is
// "Unknown".
#include <string>
#include <string_view>

namespace engine {

class Locale {
public:
    static std::string SystemLanguage();
    static std::string LanguageName(std::string_view locale);
};

}  // namespace engine
