/*
 * Builds the leaderboard's request addresses and reads its answers. The address functions funnel
 * into ProtocolRequest, and the shorter ProtocolUrl fills in base address and game key from the
 * settings. The text functions walk UTF-8 through SequenceAt and differ in how they treat a byte
 * that starts no valid sequence: count it, refuse the text or replace it.
 */
#include "game/leaderboard/ProtocolAddress.h"

#include "engine/net/Http.h"
#include "game/core/GameSettings.h"

namespace leaderboard {

std::string ProtocolArgs(const Args& args) {
    std::string out;
    // Keys go in unescaped, as the action does in ProtocolRequest, so both must already be fit for
    // an address.
    for (const auto& [key, value] : args) out += "&" + key + "=" + engine::Http::Escape(value);
    return out;
}

std::string ProtocolRequest(std::string_view endpointUrl, std::string_view action, std::string_view gameKey, const Args& args) {
    std::string out(endpointUrl);
    out += action;
    out += "&game=";
    out += engine::Http::Escape(gameKey);
    out += ProtocolArgs(args);
    return out;
}

std::string ProtocolUrl(std::string_view baseAddress, std::string_view action, std::string_view gameKey, const Args& args) {
    return ProtocolRequest(std::string(baseAddress) + kEndpoint, action, gameKey, args);
}

std::string ProtocolUrl(std::string_view action, const Args& args) {
    return ProtocolUrl(GameSettings::Get(GameSettings::leaderboardUrl), action, GameSettings::Get(GameSettings::gameKey), args);
}

engine::HttpOptions ProtocolOptions() {
    engine::HttpOptions o = GameSettings::RequestOptions(GameSettings::requestTimeout, kMaxAnswerBytes);
    o.mediaType = "text/plain";
    return o;
}

namespace {

// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when none starts there.
int SequenceAt(std::string_view s, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // The lead byte's high bits give the length, its low bits the start of the code point. 0xC3
    // 0xA9 gives length 2 and 3, then 3 << 6 | 0x29 = 0xE9.
    if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07;
    else return 0;
    // A sequence cut off by the end of the text counts as invalid, which keeps the loop below
    // inside the view.
    if (i + static_cast<size_t>(len) > s.size()) return 0;
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length. 0xC0 0x80 decodes to 0, below 0x80, so this
    // overlong form is refused, as are surrogates.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

int CodePointCount(std::string_view utf8) {
    int n = 0;
    for (size_t i = 0; i < utf8.size(); ++n) {
        char32_t cp = 0;
        const int len = SequenceAt(utf8, i, cp);
        // An invalid byte still advances by one; a step of 0 would loop for ever.
        i += static_cast<size_t>(len > 0 ? len : 1);
    }
    return n;
}

std::string CodePointPrefix(std::string_view utf8, int chars) {
    size_t i = 0;
    for (int n = 0; n < chars && i < utf8.size(); ++n) {
        char32_t cp = 0;
        const int len = SequenceAt(utf8, i, cp);
        i += static_cast<size_t>(len > 0 ? len : 1);
    }
    return std::string(utf8.substr(0, i));
}

bool IsNicknameAnswer(std::string_view answer) {
    if (answer.empty()) return false;
    int chars = 0;
    for (size_t i = 0; i < answer.size(); ++chars) {
        char32_t cp = 0;
        const int len = SequenceAt(answer, i, cp);
        if (len == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
        i += static_cast<size_t>(len);
    }
    return chars <= kMaxNicknameChars;
}

std::string ShownText(std::string_view text, int maxChars) {
    std::string shown;
    int chars = 0;
    for (size_t i = 0; i < text.size() && chars < maxChars;) {
        char32_t cp = 0;
        const int len = SequenceAt(text, i, cp);
        if (len == 0) {
            shown += "\xEF\xBF\xBD";
            ++i;
            ++chars;
            continue;
        }
        // Dropped control characters do not count towards maxChars.
        if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0)) {
            shown.append(text.substr(i, static_cast<size_t>(len)));
            ++chars;
        }
        i += static_cast<size_t>(len);
    }
    return shown;
}

std::vector<std::string> SplitAnswer(std::string_view text, char separator) {
    std::vector<std::string> out;
    // Lines that end in CR LF read as lines that end in LF: a CR never becomes part of a name.
    auto piece = [&](std::string_view p) {
        if (separator == '\n' && !p.empty() && p.back() == '\r') p.remove_suffix(1);
        out.emplace_back(p);
    };
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest is the last piece, even when empty: "a;" gives "a" and "", and an empty
            // text gives one empty piece.
            piece(text.substr(start));
            return out;
        }
        piece(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace leaderboard
