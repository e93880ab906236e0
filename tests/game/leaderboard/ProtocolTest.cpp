/*
 * Pins the exact text of the leaderboard's request addresses and the rules for reading its
 * answers. Addresses are built from a base, an action, a game key and name/value pairs, then
 * compared as whole strings. Answers are raw bytes passed to the nickname check, the code point
 * helpers and the splitter.
 */
#include <gtest/gtest.h>

#include "game/leaderboard/ProtocolAddress.h"

using namespace leaderboard;

namespace {
constexpr const char* kBase = "http://127.0.0.1:8765";
const std::string kPrefix = std::string(kBase) + "/multiplayer/multiLeaderboard.php?action=";
}  // namespace

TEST(ProtocolAddress, WorkedExampleAndArgumentOrder) {
    EXPECT_EQ(ProtocolUrl(kBase, "get_score", "Test", {{"name", "Ann"}}), kPrefix + "get_score&game=Test&name=Ann");
    // Without arguments the address ends after the game key.
    EXPECT_EQ(ProtocolUrl(kBase, "top10", "Test"), kPrefix + "top10&game=Test");
    // Arguments come out in the order given, not sorted: sorting would put new_name before
    // old_name.
    EXPECT_EQ(ProtocolUrl(kBase, "change_name", "Test", {{"old_name", "A"}, {"new_name", "B"}}),
              kPrefix + "change_name&game=Test&old_name=A&new_name=B");
    EXPECT_EQ(ProtocolArgs({}), "");
}

TEST(ProtocolAddress, EveryValueIsPercentEncodedTheGameKeyToo) {
    const struct {
        const char* value;
        const char* encoded;
    } rows[] = {
        {"Ann Lee", "Ann%20Lee"}, {"a;b", "a%3Bb"}, {"a&b", "a%26b"}, {"a=b", "a%3Db"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}, {"x+y", "x%2By"}, {"", ""},
    };
    // Each value is tried as an argument and as the game key. Encoding works byte by byte, so a
    // two-byte letter gives two escapes, and a space gives %20 rather than a plus sign.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(ProtocolUrl(kBase, "get_score", "Test", {{"name", r.value}}), kPrefix + "get_score&game=Test&name=" + r.encoded);
        EXPECT_EQ(ProtocolUrl(kBase, "top10", r.value), kPrefix + "top10&game=" + r.encoded);
    }
}

TEST(ProtocolAddress, AnswersThatCannotBeNicknames) {
    const struct {
        // A std::string, so the row built with length 3 keeps its zero byte; a C string would end
        // after "A" and pass as a nickname.
        std::string answer;
        bool nickname;
    } rows[] = {
        {"Ann", true},
        {"", false},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"\xD0\x96" + std::string(31, 'x'), true},  // 32 characters, 33 bytes
        {"Ann\nBob", false},
        {"Ann\r", false},
        {"An\tn", false},
        {std::string("A\0n", 3), false},
        {"Ann\x7F", false},
        {"\xC3", false},                            // cut sequence
        {"Player 12", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.answer);
        EXPECT_EQ(IsNicknameAnswer(r.answer), r.nickname);
    }
}

TEST(ProtocolAddress, CharactersAreCodePoints) {
    const std::string cyrillic = "\xD0\x90\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x81\xD0\xB0\xD0\xBD\xD0\xB4\xD1\x80\xD0\xB0";  // 10 letters
    EXPECT_EQ(CodePointCount(cyrillic), 10);
    // Three letters of two bytes each, so the prefix is six bytes long.
    EXPECT_EQ(CodePointPrefix(cyrillic, 3), "\xD0\x90\xD0\xBB\xD0\xB5");
    EXPECT_EQ(CodePointPrefix("abc", 5), "abc");
    EXPECT_EQ(SplitAnswer("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
    // An empty answer still gives one empty part, not an empty list.
    EXPECT_EQ(SplitAnswer("", '\n'), (std::vector<std::string>{""}));
    // CR LF ends a line as LF does; only the line split drops the CR.
    EXPECT_EQ(SplitAnswer("a\r\n\r\nb\r", '\n'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitAnswer("a\r;b", ';'), (std::vector<std::string>{"a\r", "b"}));
}
