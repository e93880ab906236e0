/*
 * Decides whether client texts are acceptable. Names and game keys share one routine that decodes
 * the UTF-8 code point by code point, counting and noting forbidden characters on the way, and
 * differ only in length limit and wording. Integers are parsed whole or refused.
 */
#include "server/TextRules.h"

#include <charconv>
#include <utility>

namespace services {
namespace {

// The code point at `i`, decoded strictly (no overlong forms, no surrogates), and where the next one
// starts; nothing on malformed input.
std::optional<std::pair<char32_t, std::size_t>> NextCodePoint(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // The last continuation byte must lie inside the text: a three-byte lead at index 2 of 4 bytes
  // needs index 4, so it is refused.
  if (extra > 0 && i + extra >= text.size()) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  // `min` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return std::pair{cp, i + extra + 1};
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Space separators of Unicode, which look like nothing at the end of a name.
bool IsBlank(char32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Every request checks its names: one pass over the text, and no allocation unless it is refused.
std::optional<std::string> CheckLabel(std::string_view text, std::size_t maxChars, const char* what) {
  const auto refuse = [what](const std::string& why) { return std::string(what) + " " + why; };
  if (text.empty()) return refuse("is empty");
  // A code point takes at most four bytes, so over 128 bytes cannot be 32 characters; this bounds
  // the loop's work.
  if (text.size() > maxChars * 4) return refuse("is longer than " + std::to_string(maxChars) + " characters");
  std::size_t chars = 0;
  char32_t first = 0, last = 0;
  const char* holds = nullptr;  // the first forbidden character, named
  for (std::size_t i = 0; i < text.size();) {
    const auto next = NextCodePoint(text, i);
    if (!next) return refuse("is not valid UTF-8");
    const char32_t cp = next->first;
    if (!holds && IsControl(cp)) holds = "holds a control character";
    if (!holds && cp == U';') holds = "holds \";\"";
    if (chars++ == 0) first = cp;
    last = cp;
    i = next->second;
  }
  if (chars > maxChars) return refuse("is longer than " + std::to_string(maxChars) + " characters");
  // Reported only after the whole text is decoded, so bad UTF-8 or excess length is named first.
  if (holds) return refuse(holds);
  if (IsBlank(first) || IsBlank(last)) return refuse("starts or ends with a blank");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckName(std::string_view name) { return CheckLabel(name, kMaxNameChars, "name"); }

std::optional<std::string> CheckGameKey(std::string_view key) {
  return CheckLabel(key, kMaxGameKeyChars, "game key");
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  // The longest value without padding, -9223372036854775808, has 20 characters.
  if (text.empty() || text.size() > 20 || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12a" parses as 12 but ends early
  // and is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace services
