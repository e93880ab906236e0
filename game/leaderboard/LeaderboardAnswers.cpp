/*
 * Turns the server's text answers into numbers, names and rows, splitting lines at line feeds and
 * fields at semicolons. The functions keep no state between calls. Input they cannot use shows in
 * the result, as 0, a shorter list or nullopt, and not as an error.
 */
#include "game/leaderboard/LeaderboardAnswers.h"

#include <algorithm>
#include <charconv>

#include "game/leaderboard/ProtocolAddress.h"

namespace leaderboard {

int ParseScore(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign, so a plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12a" gives 0 because reading stops at the 'a', and so
    // does a value too large for an int.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

std::vector<std::string> RandomPlayerNames(std::string_view answer, int count) {
    std::vector<std::string> names;
    std::vector<std::string> lines = SplitAnswer(answer, '\n');
    // taken counts lines, not names. With count 3 and the lines "Ann", "", "", "Bob", "Cy", the
    // second pass takes one empty line and removes the other, the third takes "Bob", and the
    // result is Ann and Bob.
    for (int taken = 0; taken < count && !lines.empty(); ++taken) {
        const std::string line = lines.front();
        lines.erase(lines.begin());
        if (line.empty()) {
            if (auto next = std::find(lines.begin(), lines.end(), std::string()); next != lines.end()) lines.erase(next);
            continue;
        }
        const std::string name = line.substr(0, line.find(';'));
        if (IsNicknameAnswer(name)) names.push_back(name);
    }
    return names;
}

std::vector<BestRow> TopRows(std::string_view answer, size_t rows) {
    std::vector<BestRow> out;
    const std::vector<std::string> lines = SplitAnswer(answer, '\n');
    for (size_t i = 0; i < rows && i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitAnswer(lines[i], ';');
        out.push_back({ShownText(fields[0], kMaxNicknameChars), fields.size() > 1 ? ShownText(fields[1], kMaxScoreChars) : ""});
    }
    return out;
}

std::optional<RatingPlace> ParseRating(std::string_view answer) {
    const std::vector<std::string> fields = SplitAnswer(answer, ';');
    if (fields.size() < 2) return std::nullopt;
    return RatingPlace{ShownText(fields[0], kMaxScoreChars), ShownText(fields[1], kMaxScoreChars)};
}

}  // namespace leaderboard
