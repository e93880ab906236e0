#pragma once
// A prepared SQLite statement. Values are always bound, never spliced into the SQL text.
// Errors throw std::runtime_error with SQLite's message.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Clears earlier bindings and results; call before binding a new run.
  SqliteStatement& Start();
  // Parameters count from 1.
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, std::int64_t value);
  // True while a row is available; false when the statement has finished.
  bool Step();
  // Runs a statement that returns no rows; answers the number of rows it changed.
  int Execute();
  // Ends the run so the statement holds no read lock.
  void Finish();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  void Check(int rc) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace services
