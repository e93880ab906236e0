/*
 * Formats requests as text lines and writes them to the log stream. Append keeps its time stamp
 * per thread and takes no lock, so threads can format in parallel; only WriteLines holds the
 * mutex. Write chains the two for a single entry.
 */
#include "server/RequestLog.h"

#include <ctime>

namespace services {
namespace {

// Blanks become "?" too, and empty text becomes "-", so a value cannot add or drop a
// space-separated column. Bytes from 0x80 up pass unchanged.
void AppendClean(std::string& line, std::string_view text, std::size_t maxBytes) {
  if (text.empty()) {
    line += '-';
    return;
  }
  for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    line += (c < 0x20 || c == 0x7F || c == ' ') ? '?' : static_cast<char>(c);
  }
  if (text.size() > maxBytes) line += "...";
}

}  // namespace

void RequestLog::Write(const RequestLogEntry& e) {
  if (!out_) return;
  std::string line;
  Append(line, e);
  WriteLines(line);
}

void RequestLog::Append(std::string& line, const RequestLogEntry& e) {
  // Formatting the time is dearer than the rest of the line: once a second per thread is enough.
  thread_local std::time_t stampedAt = -1;
  thread_local char stamp[32];
  const std::time_t now = std::time(nullptr);
  if (now != stampedAt) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    stampedAt = now;
  }
  line += stamp;
  line += ' ';
  AppendClean(line, e.peer, 64);
  line += ' ';
  AppendClean(line, e.method, 16);
  line += ' ';
  AppendClean(line, e.path, 128);
  // One of the two is enough to print both; the absent one shows as "-".
  if (!e.action.empty() || !e.game.empty()) {
    line += " action=";
    AppendClean(line, e.action, 32);
    line += " game=";
    AppendClean(line, e.game, 64);
  }
  line += ' ';
  line += std::to_string(e.status);
  line += ' ';
  line += std::to_string(e.bytes);
  line += 'B';
  if (!e.note.empty()) {
    line += ' ';
    AppendClean(line, e.note, 200);
  }
  line += '\n';
}

void RequestLog::WriteLines(std::string_view lines) {
  if (!out_ || lines.empty()) return;
  // Held across write and flush, so batches from different threads do not interleave.
  std::lock_guard lock(mutex_);
  std::fwrite(lines.data(), 1, lines.size(), out_);
  std::fflush(out_);
}

}  // namespace services
