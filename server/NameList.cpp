/*
 * Splits a text into trimmed, non-empty names, in their order and with duplicates kept.
 */
#include "server/NameList.h"

#include <fstream>
#include <iterator>

namespace services {

std::vector<std::string> NameList::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(1u << 20, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Drops the unfilled rest of the buffer, whose zero bytes would otherwise be parsed as part of a
  // name.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return Parse(text);
}

std::vector<std::string> NameList::Parse(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // `start` may equal the size, where the last piece is empty and skipped; passing it ends the
  // loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t a = start, b = end;
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
    if (b > a) names.emplace_back(text, a, b - a);
    start = end + 1;
  }
  return names;
}

}  // namespace services
