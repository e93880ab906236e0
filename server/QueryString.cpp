/*
 * Turns a raw query string into decoded key and value pairs. ParseQuery cuts the text at "&" and
 * then at "=" while it is still encoded, and only then hands each key and value to DecodePercent,
 * so "%26" or "%3D" ends up inside a value instead of splitting it. DecodePercent reads escapes
 * through HexAt and copies malformed ones unchanged.
 */
#include "server/QueryString.h"

namespace services {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+0416 takes this branch: 0xC0 | 0x10 and 0x80 | 0x16 give the bytes D0 96.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0xD800 || cp >= 0xE000) {  // a lone surrogate gives nothing
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The value of `digits` hex digits at `at`, or -1.
int HexAt(std::string_view s, std::size_t at, std::size_t digits) {
  if (at + digits > s.size()) return -1;
  int v = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const int h = Hex(s[at + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Splits on `sep`, dropping empty pieces and blanks or tabs at either end of each.
template <class F>
void Split(std::string_view s, char sep, F&& piece) {
  std::size_t begin = 0;
  // At begin == size the tail is empty, which substr accepts; once no separator is left, begin
  // becomes size + 1 and the loop ends.
  while (begin <= s.size()) {
    std::size_t end = s.find(sep, begin);
    if (end == std::string_view::npos) end = s.size();
    std::string_view p = s.substr(begin, end - begin);
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.remove_suffix(1);
    if (!p.empty()) piece(p);
    begin = end + 1;
  }
}

}  // namespace

std::string DecodePercent(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 1 < s.size()) {
      const bool wide = s[i + 1] == 'u';
      if (const int v = wide ? HexAt(s, i + 2, 4) : HexAt(s, i + 1, 2); v >= 0) {
        if (wide) {
          AppendUtf8(out, static_cast<unsigned>(v));
        } else {
          out += static_cast<char>(v);
        }
        // The loop's own ++i adds the last step: 6 characters in all for "%uXXXX", 3 for "%XX".
        i += wide ? 5 : 2;
        continue;
      }
    }
    out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
  }
  return out;
}

std::multimap<std::string, std::string> ParseQuery(std::string_view query) {
  std::multimap<std::string, std::string> params;
  Split(query, '&', [&](std::string_view kv) {
    std::string_view key, value;
    bool first = true;
    // Empty pieces never arrive here, so "=5" makes 5 the key; in "a=1=2" the later piece replaces
    // the earlier and the value is 2.
    Split(kv, '=', [&](std::string_view part) {
      if (first) {
        key = part;
        first = false;
      } else {
        value = part;
      }
    });
    if (!key.empty()) params.emplace(DecodePercent(key, true), DecodePercent(value, true));
  });
  return params;
}

}  // namespace services
