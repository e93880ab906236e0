/*
 * Measures and cuts nicknames in code points rather than bytes, so a multi-byte letter counts as
 * one character.
 */
#include "game/leaderboard/NickRules.h"

#include "engine/ui/TextEdit.h"
#include "game/leaderboard/ProtocolAddress.h"

namespace leaderboard::nick {

bool Accepts(std::string_view text, int maxChars) { return CodePointCount(text) <= maxChars; }

std::string Fitted(std::string_view text, int maxChars) {
    std::u32string chars = engine::ui::TextEdit::Decode(text);
    // A negative maxChars cuts nothing and returns the whole decoded text.
    if (maxChars >= 0 && chars.size() > static_cast<size_t>(maxChars)) chars.resize(static_cast<size_t>(maxChars));
    return engine::ui::TextEdit::Encode(chars);
}

}  // namespace leaderboard::nick
