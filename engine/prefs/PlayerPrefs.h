#pragma once
// The engine's key-value preference store: text and integer values under text keys, kept in
// memory and written to an SQLite file by Save().
//
// Durability: Save() commits every change since the last save in one transaction to the
// write-ahead log (journal_mode WAL, synchronous NORMAL). Once it returns the changes survive a
// killed or crashed process; no fsync is paid per save. Checkpoints, which do fsync, run on a
// background thread (WalCheckpointer), so a save costs tens of microseconds, not a frame.
//
// Opening: one process owns a store file at a time (an advisory lock on the file). A file that
// is not a database or is corrupt is renamed to "<name>.corrupt-<time>" (with its -wal and -shm
// files), kept, and a fresh store started, with one log line. A file held by another process
// throws PrefsError(Busy) and is never moved.
//
// Main thread only, except that the checkpointer thread is internal.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WalCheckpointer;

class PlayerPrefs {
public:
    static constexpr size_t kMaxKeyBytes = 1024;
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    static constexpr const char* kFileName = "prefs.db";

    // --- Opening ---
    // Opens or creates the store at `path`; throws PrefsError (see above).
    explicit PlayerPrefs(std::filesystem::path path);
    // The store at Platform::DataFolder()/prefs.db.
    PlayerPrefs();
    // A store that cannot be written (a read-only data folder): the values stored at `path`, as
    // far as they can be read, serve this run, and every Save() fails, saying `why` once.
    static std::unique_ptr<PlayerPrefs> OpenUnsaved(std::filesystem::path path, std::string why);
    ~PlayerPrefs();  // saves what is pending
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // The process-wide store game code uses; the app (or a test) installs it. Instance() without
    // one installed is a programming error (std::logic_error).
    static PlayerPrefs& Instance();
    static void SetInstance(PlayerPrefs* prefs);

    // --- Values (in memory; Save() makes them durable) ---
    // Keys up to kMaxKeyBytes, texts up to kMaxTextBytes; longer ones are a programming error
    // (std::length_error). A Get of the other type than the one stored returns the default.
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // --- Saving ---
    // Writes the changed entries in one transaction. True when they are durable (or nothing was
    // pending); false, with one log line, when the write failed: the changes stay pending and the
    // next Save() tries again.
    bool Save();
    // Saves that failed since the store opened, and the last one's reason: the game tells the
    // player, and a headless run ends with an error.
    int SaveFailures() const { return saveFailures_; }
    // Transactions committed since the store opened: steps of progress that must land together
    // are checked against it.
    int Commits() const { return commits_; }
    // Changes to the values of any store, and installs of the process-wide one, since the process
    // began: a value polled every frame needs reading again only once this has moved.
    static uint64_t ChangeCount() { return changeCount_; }
    const std::string& LastSaveError() const { return lastSaveError_; }

    const std::filesystem::path& Path() const { return path_; }

private:
    static inline uint64_t changeCount_ = 0;

    using Value = std::variant<int, std::string>;
    struct Hasher {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, Hasher, std::equal_to<>>;

    struct UnsavedTag {};
    PlayerPrefs(std::filesystem::path path, UnsavedTag);
    bool SaveFailed(const std::string& reason);

    enum class OpenResult { Ok, Damaged };
    OpenResult TryOpen(std::string& error);
    void Close();
    void MoveAside(std::filesystem::path& kept);
    int Load();
    int Prepare();
    void MarkDirty(std::string_view key);
    static void CheckKey(std::string_view key);

    std::filesystem::path path_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    Map values_;
    std::unordered_set<std::string, Hasher, std::equal_to<>> dirty_;
    bool clearAll_ = false;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::string unsavedReason_;  // not empty: nothing is ever written
    int saveFailures_ = 0;
    int commits_ = 0;
    bool failing_ = false;  // the last save failed; its log line is written once per run of failures
    std::string lastSaveError_;

    static PlayerPrefs* instance_;
};

}  // namespace engine
