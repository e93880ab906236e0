/*
 * Wraps one prepared statement for repeated runs: Start clears the last run, Bind fills the
 * parameters, then Execute runs a write to its end, or Step walks the rows while Int and Text read
 * the current one. A reader calls Finish when done; Execute does so itself.
 */
#include "server/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace services {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::Start() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
  Check(sqlite3_bind_text(stmt_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                          SQLITE_TRANSIENT));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Copied before the reset, while it still describes the failed step.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw std::runtime_error("SQLite: " + message);
}

int SqliteStatement::Execute() {
  while (Step()) {
  }
  const int changed = sqlite3_changes(db_);
  Finish();
  return changed;
}

void SqliteStatement::Finish() { sqlite3_reset(stmt_); }

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The length is asked for after the text, whose conversion could change it; NULL becomes an
  // empty string.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

void SqliteStatement::Check(int rc) const {
  if (rc != SQLITE_OK) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
}

}  // namespace services
