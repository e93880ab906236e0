#pragma once
// One line per request: time, peer, method, path, the action and game key of leaderboard requests,
// status and answer size. Names, scores and other query values are never written. Every logged text
// that came from the client is stripped of control characters and cut short.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace services {

struct RequestLogEntry {
  std::string_view peer;
  std::string_view method;
  std::string_view path;
  std::string_view action;  // empty when absent
  std::string_view game;    // empty when absent
  int status = 0;
  std::size_t bytes = 0;
  std::string_view note;  // server-side detail (a storage error), empty when none
};

class RequestLog {
 public:
  // Writes to `out` (not owned); nullptr writes nothing.
  explicit RequestLog(std::FILE* out) : out_(out) {}

  // Whether lines go anywhere.
  bool enabled() const { return out_ != nullptr; }
  void Write(const RequestLogEntry& entry);
  // Appends the entry's line to `lines`, for a busy writer that hands many at once to WriteLines.
  static void Append(std::string& lines, const RequestLogEntry& entry);
  // Writes whole lines formed by Append, as they stand.
  void WriteLines(std::string_view lines);

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace services
