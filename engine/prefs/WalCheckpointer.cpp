/*
 * A worker thread sleeps until a request or the stop flag arrives, then moves the log through a
 * connection it opens at the first request and keeps. The two flags are shared under the mutex,
 * which is released while SQLite works, so Request() does not wait for a checkpoint.
 */
#include "engine/prefs/WalCheckpointer.h"

#include <sqlite3.h>
#include <string>

#include "engine/core/Log.h"

namespace engine {

// The thread starts in the initializer list, so thread_ must stay the last member declared: the
// mutex, condition variable and flags have to exist before Run() uses them.
WalCheckpointer::WalCheckpointer(std::filesystem::path database)
    : database_(std::move(database)), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void WalCheckpointer::Run() {
    sqlite3* db = nullptr;
    bool reported = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        // Stopping wins over a request still pending, which is dropped.
        if (stopping_) break;
        // Cleared before the work, so a request made during a checkpoint causes another round.
        requested_ = false;
        lock.unlock();
        // A connection only sees the log once it has read the file; until then it would checkpoint nothing.
        if (db == nullptr && (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                              sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)) {
            // A failed open can still leave a handle to close; nulling it lets the next request
            // try again.
            sqlite3_close(db);
            db = nullptr;
        }
        int rc = db != nullptr ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)
                               : SQLITE_CANTOPEN;
        // BUSY only means a checkpoint was already running; the next request finishes the job.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && !reported) {
            Log::Warning("preference store checkpoint failed for '" + database_.string() + "': " +
                         (db != nullptr ? sqlite3_errmsg(db) : "cannot open the database") +
                         "; the log keeps growing until it succeeds");
            reported = true;
        }
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
}

}  // namespace engine
