#pragma once
// The text of a one-line field and its caret, apart from the field's drawing and focus so it builds
// without SDL (engine_text_edit, fuzzed with the nickname rules). Positions count characters
// (code points). The text is always valid UTF-8: malformed, overlong or surrogate sequences from
// outside become U+FFFD.
#include <functional>
#include <string>
#include <string_view>

namespace engine::ui {

class TextEdit {
public:
    int characterLimit = 0;  // characters; 0 means no limit

    const std::string& text() const { return text_; }
    int size() const { return static_cast<int>(chars_.size()); }
    int caret() const { return caret_; }

    // Replaces the text, cut to the limit; the caret stays where it was, within the new text.
    // True when the text changed.
    bool SetText(std::string_view utf8);
    void SetCaret(int chars);  // clamped to the text

    // Types `utf8` at the caret one character at a time: control characters are skipped (they are
    // keys, not text), each other one goes through `validate` (text so far, index, character ->
    // the character to insert, or 0 to refuse it) and then the limit; `inserted` runs after each
    // insertion.
    using Validate = std::function<char32_t(const std::string&, int, char32_t)>;
    void Type(std::string_view utf8, const Validate& validate, const std::function<void()>& inserted);

    bool Backspace();  // the character before the caret; true when one was removed
    bool Delete();     // the character after it

    // UTF-8 to characters and back, as the field reads and writes them.
    static std::u32string Decode(std::string_view utf8);
    static std::string Encode(const std::u32string& chars);

private:
    bool Insert(char32_t c);

    std::u32string chars_;
    std::string text_;
    int caret_ = 0;
};

}  // namespace engine::ui
