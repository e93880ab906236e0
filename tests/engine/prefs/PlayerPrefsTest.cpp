#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/prefs/PrefsError.h"
#include "tests/engine/platform/TempFolder.h"

using engine::PlayerPrefs;
using engine::PrefsError;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    std::filesystem::path Store() const { return tmp / "prefs.db"; }

    // Files in the folder whose name starts with `prefix`.
    std::vector<std::filesystem::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        return found;
    }

    TempFolder tmp;
};

}  // namespace

TEST_F(PlayerPrefsTest, SavedValuesSurviveReopening) {
    {
        PlayerPrefs prefs(Store());
        prefs.SetString("name", "Bob");
        prefs.SetString("empty", "");
        prefs.SetInt("coins", -2147483647 - 1);
        prefs.SetInt("gone", 5);
        prefs.SetString("name", "Alice");  // the later value wins
        ASSERT_TRUE(prefs.Save());
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs prefs(Store());
    EXPECT_EQ(prefs.GetString("name"), "Alice");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "x"), "");
    EXPECT_EQ(prefs.GetInt("coins"), -2147483647 - 1);
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(prefs.GetInt("gone", 7), 7);
    // A value of the other type reads as the default.
    EXPECT_EQ(prefs.GetInt("name", 3), 3);
    EXPECT_EQ(prefs.GetString("coins", "d"), "d");
}

TEST_F(PlayerPrefsTest, DeleteAllThenSetKeepsOnlyTheNewValues) {
    {
        PlayerPrefs prefs(Store());
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        ASSERT_TRUE(prefs.Save());
        prefs.DeleteAll();
        prefs.SetInt("c", 3);
        EXPECT_FALSE(prefs.HasKey("a"));
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs prefs(Store());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_EQ(prefs.GetInt("c"), 3);
}

TEST_F(PlayerPrefsTest, InstanceIsWhatWasInstalled) {
    PlayerPrefs::SetInstance(nullptr);
    EXPECT_THROW(PlayerPrefs::Instance(), std::logic_error);
    {
        PlayerPrefs prefs(Store());
        PlayerPrefs::SetInstance(&prefs);
        EXPECT_EQ(&PlayerPrefs::Instance(), &prefs);
    }
    EXPECT_THROW(PlayerPrefs::Instance(), std::logic_error);  // a destroyed store uninstalls itself
}

// A child process saves in a loop and reports each save after Save() returns; it is killed at a
// random moment. Every reported value must be there, whole, afterwards. The same file is used
// across all rounds, so recovery after one kill is itself under test in the next round.
TEST_F(PlayerPrefsTest, SavesThatReturnedSurviveSigkill) {
    std::mt19937 random(12345);
    std::vector<std::pair<int, int>> reported;  // (round, sequence)
    auto text = [](int round, int seq) { return std::to_string(round) + ":" + std::to_string(seq) + std::string(seq % 97, 'x'); };

    for (int round = 0; round < 50; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            PlayerPrefs prefs(Store());
            for (int seq = 0;; ++seq) {
                // Several values per save, as at a death in the game.
                const std::string key = "r" + std::to_string(round) + "s" + std::to_string(seq);
                prefs.SetInt(key + "i", seq);
                prefs.SetString(key + "t", text(round, seq));
                prefs.SetInt("last", seq);
                if (!prefs.Save()) ::_exit(3);
                int report[2] = {round, seq};
                if (::write(pipeFds[1], report, sizeof report) != sizeof report) ::_exit(4);
            }
        }
        ::close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 60000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        int report[2];
        while (::read(pipeFds[0], report, sizeof report) == sizeof report) reported.emplace_back(report[0], report[1]);
        ::close(pipeFds[0]);

        PlayerPrefs prefs(Store());
        for (const auto& [r, seq] : reported) {
            const std::string key = "r" + std::to_string(r) + "s" + std::to_string(seq);
            ASSERT_EQ(prefs.GetInt(key + "i", -1), seq) << key;
            ASSERT_EQ(prefs.GetString(key + "t"), text(r, seq)) << key;
        }
    }
    EXPECT_GT(reported.size(), 50u);  // the children got real work done before they were killed
}

// A valid store with one header byte changed.
static void PatchedStore(const std::filesystem::path& p, size_t offset, char value) {
    {
        PlayerPrefs prefs(p);
        prefs.SetInt("key1", 1);
        ASSERT_TRUE(prefs.Save());
    }
    std::string bytes = ReadFile(p);
    ASSERT_GT(bytes.size(), offset);
    bytes[offset] = value;
    WriteFile(p, bytes);
}

TEST_F(PlayerPrefsTest, DamagedFileIsMovedAsideAndAFreshStoreStarted) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const std::filesystem::path& p) { WriteFile(p, std::string(5000, 'z')); }},
        {"damaged page",
         [](const std::filesystem::path& p) {
             {
                 PlayerPrefs prefs(p);
                 for (int i = 0; i < 2000; ++i) prefs.SetString("key" + std::to_string(i), std::string(100, 'v'));
                 ASSERT_TRUE(prefs.Save());
             }  // the last connection folds the log into the file
             std::string bytes = ReadFile(p);
             ASSERT_GT(bytes.size(), 40000u);
             for (size_t i = 3 * 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             WriteFile(p, bytes);
         }},
        // Files that open but that this store cannot use.
        {"unsupported schema format", [](const std::filesystem::path& p) { PatchedStore(p, 47, 9); }},
        {"header that forbids writing", [](const std::filesystem::path& p) { PatchedStore(p, 18, 3); }},
        {"prefs table of another shape",
         [](const std::filesystem::path& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(a, b, c); INSERT INTO prefs VALUES(1, 2, 3)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto path = folder / "prefs.db";
        c.damage(path);
        const std::string damaged = ReadFile(path);

        LogCapture log;
        PlayerPrefs prefs(path);
        EXPECT_EQ(log.lines.size(), 1u);
        prefs.SetInt("fresh", 1);
        EXPECT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.HasKey("key1"));

        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                EXPECT_EQ(ReadFile(entry.path()), damaged);  // kept byte for byte
                ++kept;
            }
        }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(PlayerPrefsTest, AnEmptyFileStartsFreshAndSaysSo) {
    WriteFile(Store(), "");
    LogCapture log;
    PlayerPrefs prefs(Store());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("empty"), std::string::npos) << log.lines[0];
    prefs.SetInt("fresh", 1);
    EXPECT_TRUE(prefs.Save());
}

TEST_F(PlayerPrefsTest, StoreHeldBySecondCopyIsReportedNotMoved) {
    PlayerPrefs first(Store());
    first.SetInt("mine", 1);
    ASSERT_TRUE(first.Save());

    LogCapture log;
    try {
        PlayerPrefs second(Store());
        FAIL() << "a second owner was allowed";
    } catch (const PrefsError& e) {
        EXPECT_EQ(e.kind(), PrefsError::Kind::Busy);
    }
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(FilesStartingWith("prefs.db.corrupt").empty());
    first.SetInt("mine", 2);
    EXPECT_TRUE(first.Save());  // the owner goes on undisturbed
}

TEST_F(PlayerPrefsTest, DatabaseLockedByAnotherConnectionIsReportedNotMoved) {
    { PlayerPrefs prefs(Store()); prefs.SetInt("a", 1); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Store().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    try {
        PlayerPrefs prefs(Store());
        FAIL() << "opened a locked store";
    } catch (const PrefsError& e) {
        EXPECT_EQ(e.kind(), PrefsError::Kind::Busy);
    }
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(FilesStartingWith("prefs.db.corrupt").empty());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    PlayerPrefs prefs(Store());
    EXPECT_EQ(prefs.GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, BackgroundCheckpointsKeepTheLogBounded) {
    PlayerPrefs prefs(Store());
    // Saves come in bursts (a death saves a handful of values); between bursts the background
    // checkpoint catches up. The pauses are generous so a loaded machine still gets there.
    constexpr int kSaves = 4000;
    for (int i = 0; i < kSaves; ++i) {
        prefs.SetInt(std::string("k").append(std::to_string(i)), i);
        ASSERT_TRUE(prefs.Save());
        if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    // Without checkpoints the log would hold a page per save, over 16 MB.
    const auto wal = std::filesystem::file_size(tmp / "prefs.db-wal");
    EXPECT_LT(wal, 4u << 20) << wal;
}

// A full disk, as the process sees it: writes past the file size limit fail. Each failed save
// counts and keeps its changes pending; the log says so once per run of failures, and the next
// save that can write stores everything.
TEST_F(PlayerPrefsTest, FailedSavesAreCountedLoggedOnceAndRetried) {
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        PlayerPrefs prefs(Store());
        prefs.SetInt("before", 1);
        ASSERT_TRUE(prefs.Save());
        LogCapture log;
        struct rlimit full = old;
        full.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        prefs.SetString("big", std::string(60000, 'x'));
        EXPECT_FALSE(prefs.Save());
        prefs.SetInt("more", 2);
        EXPECT_FALSE(prefs.Save());
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_EQ(prefs.SaveFailures(), 2);
        EXPECT_FALSE(prefs.LastSaveError().empty());
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(prefs.Save());
    }
    std::signal(SIGXFSZ, oldHandler);
    PlayerPrefs reopened(Store());
    EXPECT_EQ(reopened.GetString("big").size(), 60000u);
    EXPECT_EQ(reopened.GetInt("more"), 2);
}

// A read-only data folder: the stored values serve the run, nothing is written beside them.
TEST_F(PlayerPrefsTest, AnUnsavedStoreReadsWhatIsStoredAndNeverWrites) {
    {
        PlayerPrefs prefs(Store());
        prefs.SetInt("coins", 70);
        ASSERT_TRUE(prefs.Save());
    }
    const auto before = FilesStartingWith("prefs.db");
    LogCapture log;
    auto prefs = PlayerPrefs::OpenUnsaved(Store(), "the folder is read-only");
    EXPECT_EQ(prefs->GetInt("coins"), 70);
    prefs->SetInt("coins", 90);
    EXPECT_FALSE(prefs->Save());
    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(prefs->SaveFailures(), 2);
    EXPECT_EQ(prefs->GetInt("coins"), 90);
    prefs.reset();
    EXPECT_EQ(FilesStartingWith("prefs.db"), before);
    EXPECT_EQ(log.lines.size(), 2u);  // "cannot be saved this run", then the first failed save
    PlayerPrefs reopened(Store());
    EXPECT_EQ(reopened.GetInt("coins"), 70);
}
