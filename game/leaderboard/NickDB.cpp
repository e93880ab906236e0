/*
 * Makes random nicknames and loads the list that some of them come from. Start sends the file
 * through ReadFromFile and ReadFromAsset into names; GetRandomNick hands names to the static
 * RandomNick, which turns to LetterNick when the list is empty or the draw goes against it. A
 * missing list therefore changes the kind of names but does not stop them.
 */
#include "game/leaderboard/NickDB.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace leaderboard {

namespace {

// 'y' counts as a vowel and is absent from the consonants, so the alternation in LetterNick cannot
// put it next to another vowel.
constexpr std::string_view kVowels = "aeiouy";
constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvwxz";

// The result is a view into the caller's text and must not outlive it; ReadFromAsset copies each
// piece into names.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A list name ending so sounds unfinished with a number after it; upper case does not count.
bool EndsBadly(const std::string& name) {
    if (name.empty()) return false;
    const char last = name.back();
    return last == 'a' || last == 'e' || last == 'i' || last == 'y';
}

}  // namespace

void NickDB::Start() {
    if (!db.empty()) ReadFromFile(db);
}

int NickDB::ReadFromAsset(std::string_view text) {
    names.clear();
    int pieces = 0;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find('\n', start);
        const std::string_view piece = Trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        ++pieces;
        if (!piece.empty()) names.emplace_back(piece);
        // The piece after the last line feed is counted before the loop ends: "Ann\n\nBob\n" gives
        // 4 pieces and 2 names, and an empty text gives 1 piece and no names.
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

int NickDB::ReadFromFile(const std::filesystem::path& file) {
    std::error_code ec;
    // This overload reports a missing file through ec instead of throwing. ec is tested first
    // below, as size means nothing after an error.
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in || size > kMaxListBytes) {
        engine::Log::Error("Name list " + file.string() + " cannot be read; letter nicknames only");
        names.clear();
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadFromAsset(text.str());
}

std::string NickDB::LetterNick() {
    const int length = engine::Random::Range(4, 9);
    // The first letter's kind is an even draw and then alternates: five letters starting with a
    // consonant could give "Bakot".
    bool vowel = engine::Random::Range(0, 2) == 0;
    std::string name;
    for (int i = 0; i < length; ++i) {
        const std::string_view alphabet = vowel ? kVowels : kConsonants;
        name += alphabet[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(alphabet.size())))];
        vowel = !vowel;
    }
    if (engine::Random::Range(0, 100) < 80) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string NickDB::Generate() const { return LetterNick(); }

std::string NickDB::RandomNick(const std::vector<std::string>& list) {
    std::string name;
    int suffixChance = 10;
    // The upper bound is left out of the range, so 5 to 19 pass: a list that is not empty is used
    // in 15 draws of 20.
    if (!list.empty() && engine::Random::Range(0, 20) > 4) {
        const auto draw = [&] { return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))]; };
        name = draw();
        // Ten names are checked; the draw after the tenth is taken as it comes.
        for (int checked = 1; EndsBadly(name); ++checked) {
            name = draw();
            if (checked == 10) break;
        }
        suffixChance = 25;
    } else {
        name = LetterNick();
    }
    // A number from 0 to 9999 follows 25 in 100 list names, but only 10 in 100 letter names.
    if (engine::Random::Range(0, 100) < suffixChance) name += std::to_string(engine::Random::Range(0, 10000));
    // Comes last because it replaces the whole name, number included, in one draw of 20.
    if (engine::Random::Range(0, 20) == 5) name = "Player" + std::to_string(engine::Random::Range(0, 1000000));
    return name;
}

std::string NickDB::GetRandomNick() const { return RandomNick(names); }

bool NickDB::IsContain(std::string_view name) const {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

void NickDB::Generate2() const { engine::Log::Info(GetRandomNick()); }

}  // namespace leaderboard
