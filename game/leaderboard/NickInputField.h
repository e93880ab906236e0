#pragma once
// The nickname field: limits what the player types to maxChars characters (code points) and hands
// the accepted value to its validator when editing ends.
//
// The input takes one character more than accepted, so an overflow shows: the typed text is hidden
// and the caution line says so. Ending the edit then puts the last accepted value back.
// The caution line is shared with the validator, which writes server messages into it.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace leaderboard {

class UserNameValidator;

class NickInputField : public engine::Component {
public:
    engine::Ref<engine::ui::InputField> inpField;
    engine::Ref<engine::ui::Text> lblCaution;
    int maxChars = 10;
    std::string value;                     // the last accepted nickname
    engine::Ref<engine::GameObject> validator;  // the object whose component validates

    void Start() override;

    void SetVal(std::string_view text);    // cut to maxChars characters
    void ActivateInput();                  // empty the field and start typing

    bool tooLong() const { return tooLongVal_; }
    // Shows or hides the caution line; it may be unset.
    void ShowCaution(const std::string& text);
    void HideCaution();

private:
    char32_t OnValidateInput(const std::string& text, int index, char32_t c);
    void OnValueChanged(const std::string& text);
    void OnEndEdit(const std::string& text);
    void ShowDisplayedText(bool on);
    std::string TooLongText() const;

    UserNameValidator* validator_ = nullptr;
    engine::Ref<engine::Component> validatorComponent_;  // validator_ is valid while this lives
    bool tooLongVal_ = false;
};

}  // namespace leaderboard
