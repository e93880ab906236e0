// The leaderboard server's answers as the screens take them, and the nickname the player types
// (in the fuzz build the first byte picks the check; the first byte of the rest is the number of
// users asked for, places shown or characters a nickname holds). Users never exceed the count
// asked for, names stay within their bounds, and no control character reaches a label. A typed
// nickname is never longer than the field takes and always valid UTF-8, and percent-encoded it
// decodes back.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/net/Http.h"
#include "engine/ui/TextEdit.h"
#include "game/leaderboard/LeaderboardAnswers.h"
#include "game/leaderboard/NickRules.h"
#include "game/leaderboard/ProtocolAddress.h"
#include "game/race/PseudoMultiPlayer.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace leaderboard;

int Count(std::string_view& input) {
    if (input.empty()) return 0;
    const int count = static_cast<unsigned char>(input[0]) % 41;
    input.remove_prefix(1);
    return count;
}

void RandName(std::string_view input) {
    const int count = Count(input);
    const std::vector<PseudoUser> users = PseudoMultiPlayer::ParseUsers(input, count);
    fuzz::Require(static_cast<int>(users.size()) <= count, "no more users than asked for");
    for (const PseudoUser& u : users) fuzz::Require(fuzz::ShowableUtf8(u.name, kMaxNicknameChars) && !u.name.empty(), "a user's name is showable", u.name);
}

void RandomPlayers(std::string_view input) {
    const int count = Count(input);
    const std::vector<std::string> names = RandomPlayerNames(input, count);
    fuzz::Require(static_cast<int>(names.size()) <= count, "no more players than asked for");
    for (const std::string& n : names) fuzz::Require(fuzz::ShowableUtf8(n, kMaxNicknameChars) && !n.empty(), "a player's name is showable", n);
    const int score = ParseScore(input);
    fuzz::Require(ParseScore(std::to_string(score)) == score, "a score reads back");
}

void BestPlayersAnswer(std::string_view input) {
    const size_t places = static_cast<size_t>(Count(input) % 11);
    const std::vector<BestRow> rows = TopRows(input, places);
    fuzz::Require(rows.size() <= places, "no more rows than places");
    for (const BestRow& r : rows) {
        fuzz::Require(fuzz::ShowableUtf8(r.name, kMaxNicknameChars), "a row's name is showable", r.name);
        fuzz::Require(fuzz::ShowableUtf8(r.score, kMaxScoreChars), "a row's score is showable", r.score);
    }
    if (const auto place = ParseRating(input)) {
        fuzz::Require(fuzz::ShowableUtf8(place->place, kMaxScoreChars), "the rating's place is showable", place->place);
        fuzz::Require(fuzz::ShowableUtf8(place->score, kMaxScoreChars), "the rating's score is showable", place->score);
    }
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        fuzz::Require(i + 2 < text.size(), "a percent sign has two digits", text);
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

void NicknameAnswer(std::string_view input) {
    if (IsNicknameAnswer(input))
        fuzz::Require(fuzz::ShowableUtf8(input, kMaxNicknameChars) && !input.empty(), "a nickname answer is showable", input);
    const std::string shown = ShownText(input, 10);
    fuzz::Require(fuzz::ShowableUtf8(shown, 10), "shown text is showable", shown);
    fuzz::Require(ShownText(shown, 10) == shown, "shown text shows as itself", shown);
    const std::string prefix = CodePointPrefix(input, 10);
    fuzz::Require(input.substr(0, prefix.size()) == prefix && CodePointCount(prefix) <= 10, "a prefix is cut on a character");
    // Every name goes to the server percent-encoded: only unreserved characters and escapes, and it
    // decodes back to the name.
    const std::string encoded = engine::Http::Escape(input);
    fuzz::Require(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~%") ==
                      std::string::npos,
                  "an encoded name is plain", encoded);
    fuzz::Require(PercentDecoded(encoded) == input, "an encoded name decodes back", encoded);
}

// Edits of the nickname field, applied as NickInputField applies them to its input field. Each
// edit is a byte (which edit) and its operands: typing and setting take a length byte and that
// many bytes of text, moving the caret an index byte.
void NameInput(std::string_view input) {
    const int maxChars = 1 + Count(input) % 32;
    engine::ui::TextEdit field;
    field.characterLimit = nick::InputLimit(maxChars);
    std::string value;
    bool tooLong = false;
    const auto changed = [&] {
        if (!nick::Accepts(field.text(), maxChars)) return;
        tooLong = false;
        value = field.text();
    };
    const auto validate = [&](const std::string&, int index, char32_t c) {
        if (nick::Overflows(index, maxChars)) tooLong = true;
        return c;
    };
    const auto operand = [&](std::string_view& in) {
        const size_t n = in.empty() ? 0 : std::min<size_t>(static_cast<unsigned char>(in[0]) % 16, in.size() - 1);
        const std::string_view text = in.empty() ? std::string_view() : in.substr(1, n);
        in.remove_prefix(in.empty() ? 0 : n + 1);
        return text;
    };
    while (!input.empty()) {
        const int edit = static_cast<unsigned char>(input[0]) % 6;
        input.remove_prefix(1);
        switch (edit) {
            case 0: field.Type(operand(input), validate, changed); break;
            case 1: if (field.Backspace()) changed(); break;
            case 2: if (field.Delete()) changed(); break;
            case 3:
                if (!input.empty()) field.SetCaret(static_cast<unsigned char>(input[0]) % 40);
                input.remove_prefix(input.empty() ? 0 : 1);
                break;
            case 4:  // editing ends
                if (tooLong && field.SetText(value)) changed();
                field.SetCaret(field.size());
                tooLong = false;
                break;
            default: {  // SetVal
                value = nick::Fitted(operand(input), maxChars);
                if (field.SetText(value)) changed();
                field.SetCaret(field.size());
                tooLong = false;
                break;
            }
        }
        fuzz::Require(fuzz::ShowableUtf8(value, maxChars, true), "the nickname is valid UTF-8 within its length", value);
        fuzz::Require(fuzz::ShowableUtf8(field.text(), maxChars + 1, true), "the field's text is valid UTF-8 within its limit",
                      field.text());
        fuzz::Require(field.caret() >= 0 && field.caret() <= field.size(), "the caret is in the text");
    }
    fuzz::Require(PercentDecoded(engine::Http::Escape(value)) == value, "a nickname percent-encoded decodes back", value);
}

INCHWORM_FUZZ_CHECK("rand_name", RandName);
INCHWORM_FUZZ_CHECK("random_players", RandomPlayers);
INCHWORM_FUZZ_CHECK("best_players", BestPlayersAnswer);
INCHWORM_FUZZ_CHECK("nickname_answer", NicknameAnswer);
INCHWORM_FUZZ_CHECK("name_input", NameInput);

}  // namespace

INCHWORM_FUZZ_ENTRY_PICK(RandName, RandomPlayers, BestPlayersAnswer, NicknameAnswer, NameInput)
