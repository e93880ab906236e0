#include "engine/ui/InputField.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

// Malformed bytes become U+FFFD, so outside text never breaks the field.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) { ok = false; break; }
            const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok || c > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(c);
            i += static_cast<size_t>(n) + 1;
        }
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

}  // namespace

void InputField::SetText(std::string_view utf8) {
    std::u32string c = Decode(utf8);
    if (characterLimit > 0 && static_cast<int>(c.size()) > characterLimit) c.resize(static_cast<size_t>(characterLimit));
    const bool changed = c != chars_;
    chars_ = std::move(c);
    text_ = Encode(chars_);
    caret_ = std::min(caret_, static_cast<int>(chars_.size()));
    ShowText();
    if (changed) onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(int chars) {
    caret_ = std::clamp(chars, 0, static_cast<int>(chars_.size()));
    ShowText();
}

void InputField::MoveTextEnd() { SetCaretPosition(static_cast<int>(chars_.size())); }

void InputField::ShowText() {
    if (Text* t = textComponent.get()) {
        t->SetText(text_);
        t->caretIndex = focus_.on ? caret_ : -1;
    }
    if (Graphic* p = placeholder.get()) p->gameObject()->SetActive(chars_.empty());
}

void InputField::ActivateInputField() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (!focus_.on) {
        focus_.on = true;
        if (EventSystem* es = EventSystem::current()) es->SetFocus(this);
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    }
    MoveTextEnd();
}

void InputField::DeactivateInputField() {
    if (!focus_.on) return;
    focus_.on = false;
    if (EventSystem* es = EventSystem::current(); es && es->focused() == this) es->SetFocus(nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    ShowText();
    onEndEdit.Invoke(text_);
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnPointerDown(PointerEventData&) { ActivateInputField(); }

void InputField::AppendText(std::string_view utf8) {
    if (!focus_.on) return;
    for (char32_t c : Decode(utf8)) {
        if (c < U' ' || c == 0x7F) continue;  // control characters are keys, not text
        // The check sees each character before the limit does, at the index it would go to.
        if (onValidateInput) c = onValidateInput(text_, caret_, c);
        if (c == 0) continue;
        Insert(c);
    }
}

void InputField::Insert(char32_t c) {
    if (characterLimit > 0 && static_cast<int>(chars_.size()) >= characterLimit) return;
    chars_.insert(chars_.begin() + caret_, c);
    ++caret_;
    Changed();
}

void InputField::Changed() {
    text_ = Encode(chars_);
    ShowText();
    onValueChanged.Invoke(text_);
}

void InputField::ProcessKey(Key key) {
    if (!focus_.on) return;
    const int n = static_cast<int>(chars_.size());
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0) {
                chars_.erase(chars_.begin() + --caret_);
                Changed();
            }
            break;
        case Key::Delete:
            if (caret_ < n) {
                chars_.erase(chars_.begin() + caret_);
                Changed();
            }
            break;
        case Key::Left: SetCaretPosition(caret_ - 1); break;
        case Key::Right: SetCaretPosition(caret_ + 1); break;
        case Key::Home: SetCaretPosition(0); break;
        case Key::End: MoveTextEnd(); break;
        case Key::Submit: DeactivateInputField(); break;
    }
}

}  // namespace engine::ui
