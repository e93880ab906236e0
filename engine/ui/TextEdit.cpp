/*
 * Holds a line of text twice, as code points for indexing and as UTF-8 for readers. An edit
 * changes the code points first, moves the caret where needed, then encodes the UTF-8 again from
 * them, so the two agree when the call returns. Typed text is decoded, filtered and inserted one
 * character at a time, while a whole replacement is cut and swapped in at once.
 */
#include "engine/ui/TextEdit.h"

#include <algorithm>

namespace engine::ui {

std::u32string TextEdit::Decode(std::string_view s) {
    // Smallest code point allowed for n continuation bytes. C0 80 decodes to 0 with n = 1, below
    // 0x80, so it is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte promises, or -1 when it cannot start
        // a character. E2 82 AC gives n = 2 and c = 2, then 0x82, then 0x20AC.
        int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) { ok = false; break; }
            const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        // An overlong form or a surrogate is no character: written back it would not be UTF-8.
        if (ok && (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte, not the whole promised length, so a good character after a broken
            // sequence survives: E2 82 41 gives two U+FFFD and then A.
            ++i;
        } else {
            out.push_back(c);
            i += static_cast<size_t>(n) + 1;
        }
    }
    return out;
}

std::string TextEdit::Encode(const std::u32string& s) {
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

bool TextEdit::SetText(std::string_view utf8) {
    std::u32string c = Decode(utf8);
    // Cuts code points before encoding, so a multi-byte character is not split.
    if (characterLimit > 0 && static_cast<int>(c.size()) > characterLimit) c.resize(static_cast<size_t>(characterLimit));
    // Compared after the cut: input that differs from the current text only beyond the limit
    // counts as unchanged.
    const bool changed = c != chars_;
    chars_ = std::move(c);
    text_ = Encode(chars_);
    caret_ = std::min(caret_, size());
    return changed;
}

void TextEdit::SetCaret(int chars) { caret_ = std::clamp(chars, 0, size()); }

void TextEdit::Type(std::string_view utf8, const Validate& validate, const std::function<void()>& inserted) {
    // The loop runs over its own decoded copy, and text_ and caret_ are read afresh for each
    // character, so the check sees the insertions made so far.
    for (char32_t c : Decode(utf8)) {
        if (c < U' ' || c == 0x7F) continue;
        // The check sees each character before the limit does, at the index it would go to.
        if (validate) c = validate(text_, caret_, c);
        if (c == 0) continue;
        if (Insert(c) && inserted) inserted();
    }
}

bool TextEdit::Insert(char32_t c) {
    if (characterLimit > 0 && size() >= characterLimit) return false;
    // A check may answer any value: one that is no character goes in as U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    chars_.insert(chars_.begin() + caret_, c);
    ++caret_;
    text_ = Encode(chars_);
    return true;
}

bool TextEdit::Backspace() {
    if (caret_ == 0) return false;
    // Steps the caret back first, then erases there: with the caret at 3, character 2 goes and the
    // caret ends at 2.
    chars_.erase(chars_.begin() + --caret_);
    text_ = Encode(chars_);
    return true;
}

bool TextEdit::Delete() {
    if (caret_ >= size()) return false;
    chars_.erase(chars_.begin() + caret_);
    text_ = Encode(chars_);
    return true;
}

}  // namespace engine::ui
