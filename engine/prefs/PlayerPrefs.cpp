#include "engine/prefs/PlayerPrefs.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsError.h"
#include "engine/prefs/WalCheckpointer.h"

namespace engine {

PlayerPrefs* PlayerPrefs::instance_ = nullptr;

namespace {

// Frames (pages) the write-ahead log may hold before a checkpoint is asked for. A save of a few
// entries adds one or two frames; 64 frames is a 256 KiB log.
constexpr int kCheckpointFrames = 64;
// How long a save waits for another connection's write lock. Only the checkpointer shares the
// file and it never takes that lock, so this is a guard, not an expected wait.
constexpr int kBusyTimeoutMs = 100;

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Files this store cannot use although they open: an unsupported schema format, a `prefs` table
// of another shape (SQLITE_ERROR), or a header that makes a writable file read-only. A file the
// system itself does not let us write is a real failure instead, and is left alone.
bool IsForeign(int rc, const std::filesystem::path& path) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_ERROR) return true;
    return primary == SQLITE_READONLY && ::access(path.c_str(), W_OK) == 0;
}

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int OnWalCommit(void* checkpointer, sqlite3*, const char*, int frames) {
    if (frames >= kCheckpointFrames && checkpointer != nullptr) static_cast<WalCheckpointer*>(checkpointer)->Request();
    return SQLITE_OK;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

}  // namespace

PlayerPrefs::PlayerPrefs() : PlayerPrefs(Platform::DataFolder() / kFileName) {}

PlayerPrefs::PlayerPrefs(std::filesystem::path path) : path_(std::move(path)) {
    // One owner per store: two processes each holding the values in memory would overwrite each
    // other's saves. The lock lives on a side file so that closing it never drops SQLite's own
    // POSIX locks on the database file.
    const std::filesystem::path lockPath = WithSuffix(path_, ".lock");
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        throw PrefsError(PrefsError::Kind::Failure,
                         "cannot open preference store lock '" + lockPath.string() + "': " + std::strerror(errno));
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        std::string message = "preference store '" + path_.string() +
                              "' is in use by another process (is a second copy of the game running?); left untouched";
        Log::Error(message);
        throw PrefsError(PrefsError::Kind::Busy, message);
    }
    try {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec) && std::filesystem::file_size(path_, ec) == 0 && !ec)
            Log::Warning("preference store '" + path_.string() + "' was empty (0 bytes); a fresh store started");
        std::string reason;
        if (TryOpen(reason) == OpenResult::Damaged) {
            Close();
            std::filesystem::path kept = path_;
            MoveAside(kept);
            Log::Warning("preference store '" + path_.string() + "' is damaged (" + reason + "); kept as '" +
                         kept.string() + "' and a fresh store started");
            if (TryOpen(reason) == OpenResult::Damaged)
                throw PrefsError(PrefsError::Kind::Failure, "fresh preference store '" + path_.string() +
                                                               "' reads as damaged: " + reason);
        }
        checkpointer_ = std::make_unique<WalCheckpointer>(path_);
        sqlite3_wal_hook(db_, OnWalCommit, checkpointer_.get());
    } catch (...) {
        Close();
        ::close(lockFd_);
        throw;
    }
}

PlayerPrefs::PlayerPrefs(std::filesystem::path path, UnsavedTag) : path_(std::move(path)) {}

std::unique_ptr<PlayerPrefs> PlayerPrefs::OpenUnsaved(std::filesystem::path path, std::string why) {
    std::unique_ptr<PlayerPrefs> prefs(new PlayerPrefs(std::move(path), UnsavedTag{}));
    prefs->unsavedReason_ = why.empty() ? "the store cannot be written" : std::move(why);
    std::error_code ec;
    if (std::filesystem::exists(prefs->path_, ec)) {
        // Immutable: no lock, no log, no shared-memory file, nothing written beside it; changes
        // still in a write-ahead log are not seen.
        const std::string uri = "file:" + prefs->path_.string() + "?immutable=1";
        int rc = sqlite3_open_v2(uri.c_str(), &prefs->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) rc = prefs->Load();
        if (rc != SQLITE_OK) {
            Log::Warning("cannot read preference store '" + prefs->path_.string() + "' (" +
                         (prefs->db_ ? sqlite3_errmsg(prefs->db_) : sqlite3_errstr(rc)) + "); this run starts fresh");
            prefs->values_.clear();
        }
        prefs->Close();
    }
    Log::Warning("progress cannot be saved this run: " + prefs->unsavedReason_);
    return prefs;
}

PlayerPrefs::~PlayerPrefs() {
    if (instance_ == this) instance_ = nullptr;
    Save();
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    Close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

PlayerPrefs::OpenResult PlayerPrefs::TryOpen(std::string& reason) {
    auto fail = [&](int rc, const std::string& what) -> OpenResult {
        reason = what + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        if (IsDamage(rc) || IsForeign(rc, path_)) return OpenResult::Damaged;
        std::string message = "cannot open preference store '" + path_.string() + "' (" + reason + ")";
        if (IsBusy(rc)) {
            message += "; it is locked by another process and left untouched";
            Log::Error(message);
            throw PrefsError(PrefsError::Kind::Busy, message);
        }
        Log::Error(message);
        throw PrefsError(PrefsError::Kind::Failure, message);
    };

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A damaged file must be kept as found: no checkpoint into it when this connection closes.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    sqlite3_stmt* stmt = nullptr;
    // A header that reads fine can still hide damaged pages; the store is small, so check it all.
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(stmt);
        return fail(rc, "integrity check");
    }
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (verdict != "ok") {
        reason = "integrity check: " + verdict.substr(0, 200);
        return OpenResult::Damaged;
    }

    // Read-only checks come before the switch to the write-ahead log, which rewrites the header:
    // a file that is not ours must be kept exactly as found. Names match without case, as SQLite
    // resolves them, so a "PREFS" table of another shape is caught here and not after the switch.
    rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs' COLLATE NOCASE", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const bool hasTable = rc == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "schema");
    if (hasTable) {
        rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs WHERE 0", -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) return fail(rc, "table shape");
    }

    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(stmt);
        return fail(rc, "journal mode");
    }
    std::string mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (mode != "wal") return fail(SQLITE_CANTOPEN, "the write-ahead log is unavailable (mode " + mode + ")");

    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "synchronous");

    rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "create table");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // A header that forbids writing (a write version this library does not know) only shows
    // on the first write: take the write lock once now, so such a file counts as damaged.
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // A write to the header page, rolled back at once.
        rc = sqlite3_exec(db_, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return fail(rc, "write check");

    rc = Load();
    if (rc != SQLITE_OK) return fail(rc, "read");
    rc = Prepare();
    if (rc != SQLITE_OK) return fail(rc, "prepare");
    return OpenResult::Ok;
}

int PlayerPrefs::Load() {
    ++changeCount_;
    values_.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        size_t keyBytes = static_cast<size_t>(sqlite3_column_bytes(stmt, 0));
        if (keyText == nullptr || keyBytes > kMaxKeyBytes) {
            ++skipped;
            continue;
        }
        std::string key(keyText, keyBytes);
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 n = sqlite3_column_int64(stmt, 1);
                if (n < INT_MIN || n > INT_MAX) {
                    ++skipped;
                    break;
                }
                values_.insert_or_assign(std::move(key), Value(static_cast<int>(n)));
                break;
            }
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                size_t bytes = static_cast<size_t>(sqlite3_column_bytes(stmt, 1));
                if (bytes > kMaxTextBytes) {
                    ++skipped;
                    break;
                }
                values_.insert_or_assign(std::move(key), Value(std::string(text, bytes)));
                break;
            }
            default:
                ++skipped;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        values_.clear();
        return rc;
    }
    if (skipped > 0)
        Log::Warning("preference store '" + path_.string() + "': " + std::to_string(skipped) +
                     " entries of an unknown type or size ignored");
    return SQLITE_OK;
}

int PlayerPrefs::Prepare() {
    int rc = sqlite3_prepare_v3(db_,
                                "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &eraseAll_, nullptr);
    return rc;
}

void PlayerPrefs::Close() {
    for (sqlite3_stmt** stmt : {&upsert_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void PlayerPrefs::MoveAside(std::filesystem::path& kept) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = ".corrupt-" + std::string(stamp);
    std::error_code ec;
    kept = WithSuffix(path_, base);
    for (int n = 1; std::filesystem::exists(kept, ec) || std::filesystem::exists(WithSuffix(kept, "-wal"), ec); ++n)
        kept = WithSuffix(path_, base + "-" + std::to_string(n));
    // The log and its index go with the file they belong to; a stale log beside a fresh
    // database would be replayed into it.
    for (const char* part : {"", "-wal", "-shm"}) {
        std::filesystem::path from = WithSuffix(path_, part);
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::path to = WithSuffix(kept, part);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            std::string message = "cannot move damaged preference store '" + from.string() + "' to '" + to.string() +
                                  "': " + std::strerror(errno);
            Log::Error(message);
            throw PrefsError(PrefsError::Kind::Failure, message);
        }
    }
}

PlayerPrefs& PlayerPrefs::Instance() {
    if (instance_ == nullptr) throw std::logic_error("PlayerPrefs::Instance() called before a store was installed");
    return *instance_;
}

void PlayerPrefs::SetInstance(PlayerPrefs* prefs) {
    instance_ = prefs;
    ++changeCount_;
}

void PlayerPrefs::CheckKey(std::string_view key) {
    if (key.size() > kMaxKeyBytes) throw std::length_error("preference key longer than PlayerPrefs::kMaxKeyBytes");
}

void PlayerPrefs::MarkDirty(std::string_view key) {
    ++changeCount_;
    if (!dirty_.contains(key)) dirty_.emplace(key);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    CheckKey(key);
    if (value.size() > kMaxTextBytes) throw std::length_error("preference text longer than PlayerPrefs::kMaxTextBytes");
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), Value(std::string(value)));
    else
        it->second = std::string(value);
    MarkDirty(key);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    CheckKey(key);
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), Value(value));
    else
        it->second = value;
    MarkDirty(key);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* text = std::get_if<std::string>(&it->second)) return *text;
    return std::string(defaultValue);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const int* n = std::get_if<int>(&it->second)) return *n;
    return defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    MarkDirty(key);
}

void PlayerPrefs::DeleteAll() {
    ++changeCount_;
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

bool PlayerPrefs::SaveFailed(const std::string& reason) {
    ++saveFailures_;
    lastSaveError_ = reason;
    if (!failing_)
        Log::Error("saving preference store '" + path_.string() + "' failed: " + reason + "; the changes stay pending");
    failing_ = true;
    return false;
}

bool PlayerPrefs::Save() {
    if (!clearAll_ && dirty_.empty()) return true;
    if (!unsavedReason_.empty()) return SaveFailed(unsavedReason_);
    auto failed = [&](const char* step) {
        const std::string reason = std::string("at ") + step + ": " + sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return SaveFailed(reason);
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("begin");
    if (clearAll_) {
        int rc = sqlite3_step(eraseAll_);
        sqlite3_reset(eraseAll_);
        if (rc != SQLITE_DONE) return failed("delete all");
    }
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* stmt = it == values_.end() ? erase_ : upsert_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            if (const int* n = std::get_if<int>(&it->second))
                sqlite3_bind_int(stmt, 2, *n);
            else {
                const std::string& text = std::get<std::string>(it->second);
                sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return failed("write");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
    ++commits_;
    dirty_.clear();
    clearAll_ = false;
    if (failing_) Log::Info("preference store '" + path_.string() + "' saved again");
    failing_ = false;
    return true;
}

}  // namespace engine
