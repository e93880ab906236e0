/*
 * Checks how nicknames are read from a list, made up at random and typed into the input field. The
 * random tests either replay the same seed by hand, draw for draw, or take thousands of samples
 * and compare the shares with wide margins. The field tests build a small scene with a validator
 * that records what it is given, then type into the field and end the edit.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/NickInputField.h"
#include "game/leaderboard/UserNameValidator.h"
#include "tests/engine/platform/TempFolder.h"

using leaderboard::NickDB;
using leaderboard::NickInputField;

namespace {

// Counts y as a vowel. The cast to unsigned char is needed because tolower is undefined for
// negative char values.
bool IsVowel(char c) { return std::string_view("aeiouy").find(static_cast<char>(std::tolower(static_cast<unsigned char>(c)))) != std::string_view::npos; }

// `prefix` (or, when empty, 4 to 8 letters), then minDigits to maxDigits digits.
bool Shaped(const std::string& s, std::string_view prefix, size_t minDigits, size_t maxDigits) {
    // Marks where the digits should begin: after the prefix, or after the run of letters when no
    // prefix is given.
    size_t head = prefix.size();
    if (prefix.empty()) {
        while (head < s.size() && std::isalpha(static_cast<unsigned char>(s[head]))) ++head;
        if (head < 4 || head > 8) return false;
    } else if (!s.starts_with(prefix)) {
        // Also rejects text shorter than the prefix, so the subtraction below can't wrap around.
        return false;
    }
    // For "Otto123" with the prefix "Otto" this is 7 - 4 = 3. The loop then makes sure that those
    // characters really are digits.
    const size_t digits = s.size() - head;
    for (size_t i = head; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return digits >= minDigits && digits <= maxDigits;
}

}  // namespace

TEST(NickDB, ListIsTrimmedAndKeepsNoEmptyEntries) {
    NickDB db;
    // The result counts the pieces between line breaks, not the names kept: three names, one blank
    // line and the empty piece after the last break make 5. For the same reason an empty text
    // returns 1.
    EXPECT_EQ(db.ReadFromAsset("Ann\r\n  Bob \r\n\r\nOtto\r\n"), 5);
    EXPECT_EQ(db.names, (std::vector<std::string>{"Ann", "Bob", "Otto"}));
    EXPECT_TRUE(db.IsContain("Bob"));
    EXPECT_FALSE(db.IsContain("bob"));
    EXPECT_FALSE(db.IsContain(""));
    EXPECT_EQ(db.ReadFromAsset(""), 1);
    EXPECT_TRUE(db.names.empty());
}

TEST(NickDB, ShippedListReads) {
    NickDB db;
    EXPECT_GT(db.ReadFromFile(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets/names/nicknames.txt"), 100);
    for (const std::string& n : db.names) EXPECT_FALSE(n.empty());
    // A file that can't be opened gives 0, which sets it apart from an empty text.
    EXPECT_EQ(db.ReadFromFile("/nonexistent/names.txt"), 0);
}

// The list branch, replayed on the same generator: how many index draws a pick takes.
TEST(NickDB, BadEndingsDrawAgainTenTimesAtMostAndTheEleventhIsTaken) {
    // In the rows with 11 draws every name ends in a lower-case a, e, i or y, so the first pick
    // and ten more are used up. "ANNA" takes a single draw, which shows that the ending is
    // compared with case.
    const struct {
        std::vector<std::string> list;
        int draws;  // index draws when the list branch is taken
    } rows[] = {{{"Anna", "Mia", "Zoe"}, 11}, {{"ANNA"}, 1}, {{"Otto"}, 1}, {{"Bobi"}, 11}, {{"Tony"}, 11}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.list.front());
        for (int seed = 1; seed < 60; ++seed) {
            engine::Random::InitState(seed);
            const std::string got = NickDB::RandomNick(r.list);
            // Restarting from the same seed lets the lines below repeat RandomNick's draws. They
            // must match it in number, order and range, or the results drift apart.
            engine::Random::InitState(seed);
            // Values 0 to 4 out of 20 choose a letter name, a quarter of the picks; those seeds
            // are skipped.
            if (engine::Random::Range(0, 20) <= 4) continue;  // the letter branch
            std::string name;
            // Only the last draw decides the name, but the earlier ones must still be made to move
            // the generator on.
            for (int i = 0; i < r.draws; ++i) name = r.list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(r.list.size())))];
            // The number is drawn only when the 25 % chance hits, so a miss uses one draw and a
            // hit uses two.
            if (engine::Random::Range(0, 100) < 25) name += std::to_string(engine::Random::Range(0, 10000));
            // This chance is drawn last and replaces the whole name, suffix included, in one case
            // out of 20.
            if (engine::Random::Range(0, 20) == 5) name = "Player" + std::to_string(engine::Random::Range(0, 1000000));
            EXPECT_EQ(got, name) << "seed " << seed;
        }
    }
}

TEST(NickDB, LetterNicknamesAlternateAndAreMostlyCapitalised) {
    engine::Random::InitState(7);
    int capitalised = 0;
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i) {
        const std::string n = NickDB::LetterNick();
        ASSERT_GE(n.size(), 4u);
        ASSERT_LE(n.size(), 8u);
        // Neighbouring letters must differ in kind, so vowels and consonants take turns whichever
        // comes first.
        for (size_t k = 1; k < n.size(); ++k) ASSERT_NE(IsVowel(n[k]), IsVowel(n[k - 1])) << n;
        for (size_t k = 1; k < n.size(); ++k) ASSERT_TRUE(std::islower(static_cast<unsigned char>(n[k]))) << n;
        capitalised += std::isupper(static_cast<unsigned char>(n[0])) != 0;
    }
    // Over 10000 draws the standard deviation of this share is about 0.004, so the margin of 0.02
    // is five times that.
    EXPECT_NEAR(capitalised / double(kDraws), 0.8, 0.02);
}

TEST(NickDB, SuffixAndReplacementShapes) {
    engine::Random::InitState(3);
    int suffixed = 0, replaced = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string n = NickDB::RandomNick({"Otto", "Bob"});
        // The replacement number runs from 0 to 999999, which gives one to six digits.
        const bool isPlayer = Shaped(n, "Player", 1, 6);
        replaced += isPlayer;
        if (!isPlayer) {
            EXPECT_TRUE(Shaped(n, "Otto", 0, 4) || Shaped(n, "Bob", 0, 4) || Shaped(n, "", 0, 4)) << n;
            suffixed += std::isdigit(static_cast<unsigned char>(n.back())) != 0;
        }
        // Guards against zero padding: "Player0" alone is a valid result, "Player07" is not.
        EXPECT_FALSE(n.size() > 1 && n.find("Player0") == 0 && n != "Player0") << "leading zero: " << n;
    }
    EXPECT_NEAR(replaced / 4000.0, 0.05, 0.015);
    // About 18.75 % of names get digits through the list and 2.5 % through the letters. Less the 5
    // % that are replaced, that is some 800 out of 4000, well inside both bounds.
    EXPECT_GT(suffixed, 400);   // 25 % of list names, 10 % of letter names
    EXPECT_LT(suffixed, 1100);
}

namespace {

// Records the field's value at the moment of each call and finishes at once, so tests can check
// what was validated without running frames.
class CountingValidator : public engine::Component, public leaderboard::UserNameValidator {
public:
    void Validate(NickInputField* field, std::function<void()> onFinish) override {
        seen.push_back(field->value);
        // Calling an empty std::function would throw, so a missing callback is skipped.
        if (onFinish) onFinish();
    }
    std::vector<std::string> seen;
};

// Holds one wired field, its shown text, its caution line and the recording validator, together
// with a copy of the log.
struct FieldWorld : ::testing::Test {
    void SetUp() override {
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
        eng.BeginBuild();
        engine::GameObject* o = engine::GameObject::Create("InpNick");
        input = o->AddComponent<engine::ui::InputField>();
        shown = engine::GameObject::Create("Text", o)->AddComponent<engine::ui::Text>();
        input->textComponent = shown;
        caution = engine::GameObject::Create("Caution")->AddComponent<engine::ui::Text>();
        field = o->AddComponent<NickInputField>();
        field->inpField = input;
        field->lblCaution = caution;
        engine::GameObject* v = engine::GameObject::Create("Validator");
        validator = v->AddComponent<CountingValidator>();
        field->validator = v;
        eng.EndBuild();
        // Runs one frame so that the field has started and set up its limit and caution before a
        // test looks at them.
        eng.Frame(1.0f / 60);
    }
    // The sink captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { engine::Log::RemoveSink(sink); }
    // Appends to what the field holds and leaves the edit open; the test ends it with
    // DeactivateInputField when it wants validation.
    void Type(const std::string& s) {
        input->ActivateInputField();
        input->AppendText(s);
    }
    bool CautionShown() const { return caution->gameObject()->activeSelf(); }

    engine::Engine eng;
    engine::ui::InputField* input = nullptr;
    engine::ui::Text* shown = nullptr;
    engine::ui::Text* caution = nullptr;
    NickInputField* field = nullptr;
    CountingValidator* validator = nullptr;
    std::vector<std::string> log;
    int sink = 0;
};

}  // namespace

TEST_F(FieldWorld, EleventhCharacterShowsTheCautionAndTheEditRestoresTheValue) {
    // The limit is one above the ten characters allowed. With a limit of 10 the extra character
    // would be dropped unseen and the caution could not appear.
    EXPECT_EQ(input->characterLimit, 11);
    EXPECT_EQ(caution->text(), "Not more than 10 chars");
    EXPECT_FALSE(CautionShown());
    Type("abcdefghij");
    EXPECT_EQ(field->value, "abcdefghij");
    EXPECT_TRUE(shown->enabled());
    input->AppendText("k");
    EXPECT_EQ(input->text(), "abcdefghijk");  // accepted, so the overflow is seen
    EXPECT_TRUE(field->tooLong());
    EXPECT_FALSE(shown->enabled());
    EXPECT_TRUE(CautionShown());
    // The value stops at the last text that fitted, which is what the end of the edit puts back.
    EXPECT_EQ(field->value, "abcdefghij");
    input->DeactivateInputField();
    EXPECT_EQ(input->text(), "abcdefghij");
    EXPECT_EQ(input->caretPosition(), 10);
    EXPECT_TRUE(shown->enabled());
    EXPECT_FALSE(CautionShown());
    // Validated once, with the restored ten characters and not the eleven that were typed.
    EXPECT_EQ(validator->seen, std::vector<std::string>{"abcdefghij"});
}

TEST_F(FieldWorld, TenCyrillicLettersFitAndSetValCutsOnCharacters) {
    // Ten letters of two bytes each, 20 bytes in all, so a limit counted in bytes would refuse
    // them.
    const std::string ten = "\xD0\x90\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x81\xD0\xB0\xD0\xBD\xD0\xB4\xD1\x80\xD0\xB0";
    Type(ten);
    EXPECT_FALSE(field->tooLong());
    EXPECT_EQ(field->value, ten);
    input->DeactivateInputField();
    EXPECT_EQ(validator->seen.back(), ten);
    // Twelve characters go in and ten stay. Cutting at ten bytes would leave only five letters.
    field->SetVal(ten + "\xD0\xB9z");
    EXPECT_EQ(field->value, ten);
    EXPECT_EQ(input->text(), ten);
    // The caret is counted in characters as well: 10, not 20.
    EXPECT_EQ(input->caretPosition(), 10);
}

TEST_F(FieldWorld, WithoutValidatorTheValueStays) {
    engine::GameObject* o = engine::GameObject::Create("Lonely");
    auto* in = o->AddComponent<engine::ui::InputField>();
    auto* lonely = o->AddComponent<NickInputField>();
    lonely->inpField = in;
    // Lets the new field start before it is used; it was created after the fixture's own first
    // frame.
    eng.Frame(1.0f / 60);
    lonely->SetVal("Zed");
    in->ActivateInputField();
    in->DeactivateInputField();
    EXPECT_EQ(lonely->value, "Zed");
    // Ending the edit without a validator logs this line once and leaves the value alone.
    EXPECT_EQ(std::count(log.begin(), log.end(), "There is no validater"), 1);
    // Opening the field this way clears the shown text and gives it the focus.
    lonely->ActivateInput();
    EXPECT_EQ(in->text(), "");
    EXPECT_TRUE(in->isFocused());
}
