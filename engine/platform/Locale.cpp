/*
 * SystemLanguage picks the environment variable that decides and LanguageName turns its value into
 * a name through a fixed table.
 */
#include "engine/platform/Locale.h"

#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// Searched from the top with an exact comparison, so codes must be in lower case; a code listed
// twice would give its first name.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hi", "Hindi"},     {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},   {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sv", "Swedish"}, {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

}  // namespace

std::string Locale::LanguageName(std::string_view locale) {
    if (locale.empty()) return "Unknown";
    // Must come before the table search, which has no entry for "C" and would answer "Unknown".
    // The "C." prefix covers forms such as "C.UTF-8".
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "English";
    // "pt_BR.UTF-8" is cut at the underscore to "pt"; with no separator, find_first_of gives npos
    // and substr keeps the whole text, as for "de".
    std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& [iso, name] : kLanguages)
        if (iso == code) return std::string(name);
    return "Unknown";
}

std::string Locale::SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // Returns even when the name is "Unknown": LC_ALL="xx" is not rescued by LANG="de_DE".
        if (value != nullptr && *value != '\0') return LanguageName(value);
    }
    return "Unknown";
}

}  // namespace engine
