/*
 * Runs a text field's focus and editing, leaving the text and caret themselves to edit_. Typed
 * text and keys are ignored without focus; what they change is first shown through ShowText and
 * then announced to listeners. Focus is held in focus_.on and mirrored to the current EventSystem
 * and to SDL's text input, so activating and deactivating must keep the three in step.
 */
#include "engine/ui/InputField.h"

#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

void InputField::SetText(std::string_view utf8) {
    // The limit is a public field that may change at any time, so it is copied over before each
    // edit.
    edit_.characterLimit = characterLimit;
    const bool changed = edit_.SetText(utf8);
    ShowText();
    if (changed) onValueChanged.Invoke(edit_.text());
}

void InputField::SetCaretPosition(int chars) {
    edit_.SetCaret(chars);
    ShowText();
}

void InputField::MoveTextEnd() { SetCaretPosition(edit_.size()); }

void InputField::ShowText() {
    if (Text* t = textComponent.get()) {
        t->SetText(edit_.text());
        // The caret index is -1 without focus, which keeps Text from drawing a caret.
        t->caretIndex = focus_.on ? edit_.caret() : -1;
    }
    if (Graphic* p = placeholder.get()) p->gameObject()->SetActive(edit_.size() == 0);
}

void InputField::ActivateInputField() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (!focus_.on) {
        // Set before the calls below: MoveTextEnd redraws through ShowText, which shows the caret
        // only with focus on. A press on a field already focused just moves the caret to the end.
        focus_.on = true;
        if (EventSystem* es = EventSystem::current()) es->SetFocus(this);
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    }
    MoveTextEnd();
}

void InputField::DeactivateInputField() {
    if (!focus_.on) return;
    // Cleared first, so a nested call, say from an onEndEdit listener, returns at once and editing
    // ends only once.
    focus_.on = false;
    if (EventSystem* es = EventSystem::current(); es && es->focused() == this) es->SetFocus(nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    ShowText();
    onEndEdit.Invoke(edit_.text());
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnPointerDown(PointerEventData&) { ActivateInputField(); }

void InputField::AppendText(std::string_view utf8) {
    if (!focus_.on) return;
    edit_.characterLimit = characterLimit;
    // Changed is passed as a callback, so display and listeners are updated from within Type.
    edit_.Type(utf8, onValidateInput, [this] { Changed(); });
}

void InputField::Changed() {
    ShowText();
    onValueChanged.Invoke(edit_.text());
}

void InputField::ProcessKey(Key key) {
    if (!focus_.on) return;
    edit_.characterLimit = characterLimit;
    switch (key) {
        case Key::Backspace:
            if (edit_.Backspace()) Changed();
            break;
        case Key::Delete:
            if (edit_.Delete()) Changed();
            break;
        case Key::Left: SetCaretPosition(edit_.caret() - 1); break;
        case Key::Right: SetCaretPosition(edit_.caret() + 1); break;
        case Key::Home: SetCaretPosition(0); break;
        case Key::End: MoveTextEnd(); break;
        case Key::Submit: DeactivateInputField(); break;
    }
}

}  // namespace engine::ui
