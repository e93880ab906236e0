/*
 * Applies the length rule while a nickname is typed and passes the finished one to a validator.
 * Start finds the validator and connects the input's events; OnValidateInput and OnValueChanged
 * then react to typing, and OnEndEdit settles the result. value holds the last accepted text, and
 * tooLongVal_ carries an overflow from typing to the end of the edit, where that text is put back.
 */
#include "game/leaderboard/NickInputField.h"

#include "engine/core/Log.h"
#include "game/leaderboard/NickRules.h"
#include "game/leaderboard/UserNameValidator.h"

namespace leaderboard {

std::string NickInputField::TooLongText() const { return "Not more than " + std::to_string(maxChars) + " chars"; }

void NickInputField::Start() {
    // The first component that implements UserNameValidator is taken. validator_ is a plain
    // pointer that cannot tell whether its object still exists, so the component is kept beside it
    // and tested in OnEndEdit before the pointer is used.
    if (engine::GameObject* o = validator.get())
        for (const auto& c : o->components())
            if (auto* v = dynamic_cast<UserNameValidator*>(c.get())) {
                validator_ = v;
                validatorComponent_ = c.get();
                break;
            }
    if (engine::ui::Text* caution = lblCaution.get()) {
        caution->SetText(TooLongText());
        caution->gameObject()->SetActive(false);
    }
    if (engine::ui::InputField* input = inpField.get()) {
        input->onValidateInput = [this](const std::string& text, int index, char32_t c) { return OnValidateInput(text, index, c); };
        input->onValueChanged.AddListener(this, &NickInputField::OnValueChanged);
        input->onEndEdit.AddListener(this, &NickInputField::OnEndEdit);
        input->characterLimit = nick::InputLimit(maxChars);
    }
}

void NickInputField::ShowCaution(const std::string& text) {
    if (engine::ui::Text* caution = lblCaution.get()) {
        caution->SetText(text);
        caution->gameObject()->SetActive(true);
    }
}

void NickInputField::HideCaution() {
    if (engine::ui::Text* caution = lblCaution.get()) caution->gameObject()->SetActive(false);
}

void NickInputField::ShowDisplayedText(bool on) {
    if (engine::ui::InputField* input = inpField.get())
        if (engine::ui::Text* shown = input->textComponent.get()) shown->SetEnabled(on);
}

// The character is returned unchanged even past the limit. The overflow is only marked here, and
// OnEndEdit undoes it.
char32_t NickInputField::OnValidateInput(const std::string&, int index, char32_t c) {
    if (nick::Overflows(index, maxChars)) {
        ShowDisplayedText(false);
        ShowCaution(TooLongText());
        tooLongVal_ = true;
    }
    return c;
}

void NickInputField::OnValueChanged(const std::string& text) {
    // Returning before value is assigned keeps the last accepted text for OnEndEdit to restore.
    if (!nick::Accepts(text, maxChars)) {
        ShowDisplayedText(false);
        ShowCaution(TooLongText());
        return;
    }
    ShowDisplayedText(true);
    HideCaution();
    // Deleting back to an accepted length clears the mark, so the end of the edit keeps what was
    // typed.
    tooLongVal_ = false;
    value = text;
}

void NickInputField::OnEndEdit(const std::string&) {
    if (tooLongVal_) {
        if (engine::ui::InputField* input = inpField.get()) {
            input->SetText(value);
            input->MoveTextEnd();
        }
        tooLongVal_ = false;
    }
    ShowDisplayedText(true);
    HideCaution();
    // Validation comes last, after the text is restored and the caution hidden, so whatever the
    // validator sets through SetVal is not overwritten here.
    if (validator_ && validatorComponent_.get()) validator_->Validate(this, nullptr);
    else engine::Log::Info("There is no validater");
}

void NickInputField::SetVal(std::string_view text) {
    // The cut text goes into both value and the input, so the two agree even when the given name
    // is longer than the limit.
    value = nick::Fitted(text, maxChars);
    if (engine::ui::InputField* input = inpField.get()) {
        input->SetText(value);
        input->MoveTextEnd();
    }
    tooLongVal_ = false;
    ShowDisplayedText(true);
    HideCaution();
}

void NickInputField::ActivateInput() {
    if (engine::ui::InputField* input = inpField.get()) {
        // Editing starts from an empty box instead of the current name. If value is empty when the
        // edit ends, LeaderBoard's Validate puts the stored nickname back.
        input->SetText("");
        input->ActivateInputField();
    }
}

}  // namespace leaderboard
