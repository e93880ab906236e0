#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

class InputFieldTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        RectTransform* r = Box("field", 0, 0, 400, 60);
        r->gameObject()->AddComponent<Image>();
        field = r->gameObject()->AddComponent<InputField>();
        label = Box("label", 0, 0, 400, 60, r->gameObject())->gameObject()->AddComponent<Text>();
        label->raycastTarget = false;
        field->textComponent = label;
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
    }
    void TearDown() override {
        // The engine outlives the recorders below; a field still focused ends its edit as it goes.
        field->onValueChanged.RemoveAllListeners();
        field->onEndEdit.RemoveAllListeners();
        UiFixture::TearDown();
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypedTextStopsAtTheLimitAndShowsInTheLabel) {
    field->characterLimit = 5;
    Tap(960, 540);  // a press on the field gives it focus
    ASSERT_TRUE(field->isFocused());
    field->AppendText("ab\ncd\xC3\xA9" "fg");  // control characters are dropped; é is one character
    EXPECT_EQ(field->text(), "abcd\xC3\xA9");
    EXPECT_EQ(label->text(), field->text());
    EXPECT_EQ(changes.size(), 5u);
    field->ProcessKey(InputField::Key::Home);
    field->ProcessKey(InputField::Key::Delete);
    field->AppendText("Z");
    EXPECT_EQ(field->text(), "Zbcd\xC3\xA9");
    EXPECT_EQ(field->caretPosition(), 1);
    field->SetText("0123456789");  // set from code: cut to the limit too
    EXPECT_EQ(field->text(), "01234");
    field->AppendText("\xFF");  // a malformed byte is one replacement character, refused at the limit
    EXPECT_EQ(field->text(), "01234");
}

TEST_F(InputFieldTest, TheCheckSeesEachCharacterBeforeTheLimit) {
    // The way a nickname field shows a caution: the limit is one more than the accepted length,
    // and the check is told about the character that would go to the accepted length.
    field->characterLimit = 4;
    std::vector<std::pair<int, char32_t>> seen;
    field->onValidateInput = [&](const std::string& text, int pos, char32_t c) -> char32_t {
        seen.emplace_back(pos, c);
        EXPECT_EQ(static_cast<int>(text.size()), pos);  // typed at the end
        if (c == U'#') return 0;                          // refused
        return c == U'a' ? U'A' : c;                      // changed
    };
    field->ActivateInputField();
    field->AppendText("ab#cde");
    EXPECT_EQ(field->text(), "Abcd");
    // Every character reached the check, the refused one and the one past the limit included.
    const std::vector<std::pair<int, char32_t>> want{{0, U'a'}, {1, U'b'}, {2, U'#'}, {2, U'c'}, {3, U'd'}, {4, U'e'}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(InputFieldTest, EditingEndsOnReturnOrAPressElsewhere) {
    field->ActivateInputField();
    field->AppendText("worm");
    field->ProcessKey(InputField::Key::Submit);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"worm"});
    field->AppendText("x");  // unfocused: ignored
    EXPECT_EQ(field->text(), "worm");

    Tap(960, 540);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events.focused(), field);
    field->AppendText("y");
    Tap(100, 100);  // outside the field
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events.focused(), nullptr);
    EXPECT_EQ(ends, (std::vector<std::string>{"worm", "wormy"}));
    field->gameObject()->SetActive(false);  // not focused: no second end
    EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
}  // namespace engine::test
