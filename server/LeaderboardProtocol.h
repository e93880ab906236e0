#pragma once
// The leaderboard's request/answer rules: checks the query arguments of one request, runs it on the
// store and forms the plain-text answer.
//
// Answers: lines are separated by a line feed, with none after the last line, and fields by ";".
// Single values ("user", "change_name", "get_score", "0") are the bare value. A refused request
// answers 400 with a one-line reason; a storage failure 500; a database that cannot be reached at
// the moment 503.

#include <functional>
#include <map>
#include <string>

#include "server/LeaderboardStore.h"

namespace services {

struct Reply {
  int status = 200;
  std::string body;
  std::string note;  // for the request log only, never sent (the cause of a 500)
};

class LeaderboardProtocol {
 public:
  explicit LeaderboardProtocol(LeaderboardStore& store) : store_(store) {}

  // `query` holds the decoded query arguments; a key may repeat (which is refused).
  Reply Answer(const std::multimap<std::string, std::string>& query) const;
  // The same answer through `done`: at once, or for a read that `reads` takes (when given) once the
  // database has answered, on the loop of `reads`.
  void Answer(const std::multimap<std::string, std::string>& query, PendingReads* reads,
              std::function<void(Reply)> done) const;

 private:
  LeaderboardStore& store_;
};

}  // namespace services
