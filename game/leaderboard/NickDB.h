#pragma once
// Believable nicknames made on this device, for when the leaderboard server cannot give one: a
// name from the designer's list (one per line) or one of alternating letters, sometimes with a
// number appended, now and then "Player" and a number. Every draw comes from the engine's shared
// generator.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace leaderboard {

class NickDB : public engine::Component {
public:
    static constexpr size_t kMaxListBytes = 1 << 20;  // a longer list file is not read

    std::filesystem::path db;          // the name list file; read at start when set
    std::vector<std::string> names;    // the list's names, without empty lines

    void Start() override;

    // Reads a list: pieces between line feeds, trimmed (carriage returns go); empty pieces are not
    // kept, so they never become nicknames. Returns the number of pieces, empty ones included.
    int ReadFromAsset(std::string_view text);
    // Reads the list file; a file that cannot be read leaves the list empty (letter names only).
    int ReadFromFile(const std::filesystem::path& file);

    std::string Generate() const;       // 4 to 8 alternating letters, capitalised 80 in 100
    std::string GetRandomNick() const;
    bool IsContain(std::string_view name) const;
    void Generate2() const;             // logs one nickname (a designer's check)

    // The letter and list algorithm over any list: the simulated race service keeps its own.
    static std::string LetterNick();
    static std::string RandomNick(const std::vector<std::string>& list);
};

}  // namespace leaderboard
