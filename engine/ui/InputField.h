#pragma once
// A one-line text field. A press on it gives it focus; typed characters go through the per-character
// check (which may change or refuse them, returning 0) and then the character limit; Return or a
// press elsewhere ends editing. The displayed text is a Text the field writes into.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextEdit.h"

namespace engine::ui {

class InputField : public Component, public IPointerDownHandler {
public:
    enum class Key { Backspace, Delete, Left, Right, Home, End, Submit };

    Ref<Text> textComponent;  // the displayed text
    Ref<Graphic> placeholder; // shown while the text is empty
    int characterLimit = 0;   // characters; 0 means no limit
    bool interactable = true;
    // (text so far, insertion index in characters, character) -> the character to insert, or 0.
    std::function<char32_t(const std::string&, int, char32_t)> onValidateInput;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return edit_.text(); }
    void SetText(std::string_view utf8);  // cut to the limit; raises onValueChanged when it changed
    int caretPosition() const { return edit_.caret(); }
    void SetCaretPosition(int chars);
    void MoveTextEnd();
    bool isFocused() const { return focus_.on; }

    void ActivateInputField();    // focus, caret at the end, SDL text input on
    void DeactivateInputField();  // ends editing: onEndEdit with the text
    void AppendText(std::string_view utf8);  // as typed, one character at a time
    void ProcessKey(Key key);

    void OnPointerDown(PointerEventData& data) override;
    void OnDisable() override;

private:
    void Changed();
    void ShowText();
    // Focus belongs to the live field, never to a copy of it.
    struct Focus {
        bool on = false;
        Focus() = default;
        Focus(const Focus&) {}
        Focus& operator=(const Focus&) { return *this; }
    };
    TextEdit edit_;  // its characterLimit follows characterLimit at every edit
    Focus focus_;
};

}  // namespace engine::ui
