// The store kill soak: starts `inchworm --headless --soak`, kills it with SIGKILL at a seeded
// random moment, checks what it left in its data folder, and starts it again, for a set time.
// After every kill:
// - the store opens with the game's own opener, is never moved aside, and no run reported it
//   damaged or unreadable;
// - every "Stored"/"Hash" pair is whole and verifies;
// - progress never goes back: opened, passed and star flags stay set, best times never rise,
//   owned skins stay owned, TotalDeath never falls;
// - coins are conserved: the coin ledger's totals equal Balance and ReturnMoney.
// A fifth of the kills land while the game starts (its store opening and first writes), two
// fifths right after a save from a random moment on (the run pauses there, so the kill falls
// between two saves of one step: a step that is not one transaction is caught half done), the
// rest at a random moment of play. At the end it prints kills per minute and steps per kill.
// Exit 0 when every check held.
//
//   soak_supervisor GAME ASSETS [--seconds S] [--seed N] [--keep]
//
// --keep leaves the work folder (the data and each run's log) in place; a failure always does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsError.h"
#include "game/core/CoinLedger.h"
#include "game/core/MyPlayerPrefs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// What one check read: the verified values by key name, and the ledger.
struct Snapshot {
    std::map<std::string, std::string> values;  // key name (without "Stored") -> value text
    std::optional<long long> ledgerBalance, ledgerReturnMoney;
    bool empty() const { return values.empty(); }
};

struct Failure {
    std::string what;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
Clock::duration After(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Every row of the store, as text, read with SQLite itself (the engine store has no listing).
std::map<std::string, std::string> Rows(const fs::path& db) {
    std::map<std::string, std::string> rows;
    if (!fs::exists(db)) return rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string why = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close(handle);
        throw Failure{"cannot open the store read-only: " + why};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        // A store killed before its table was made holds nothing yet.
        if (why.find("no such table") != std::string::npos) return rows;
        throw Failure{"cannot read the store: " + why};
    }
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        rows[key ? key : ""] = value ? value : "";
    }
    const std::string why = sqlite3_errmsg(handle);
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    if (rc != SQLITE_DONE) throw Failure{"reading the store stopped: " + why};
    return rows;
}

std::vector<fs::path> MovedAside(const fs::path& data) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(e.path());
    return found;
}

std::optional<long long> Number(const std::map<std::string, std::string>& rows, const std::string& key) {
    const auto it = rows.find(key);
    if (it == rows.end()) return std::nullopt;
    try {
        return std::stoll(it->second);
    } catch (const std::exception&) {
        throw Failure{key + " holds \"" + it->second + "\", not a number"};
    }
}

Snapshot Check(const fs::path& data, const std::string& runLog, const Snapshot& before) {
    const fs::path db = data / engine::PlayerPrefs::kFileName;
    // What the run itself said about the store when it opened it.
    for (const char* said : {"is damaged", "cannot read preference store", "entries of an unknown type", "fresh preference store"})
        if (runLog.find(said) != std::string::npos) throw Failure{std::string("the run reported its store: ... ") + said + " ..."};
    if (!before.empty() && runLog.find("was empty (0 bytes)") != std::string::npos)
        throw Failure{"the run found its store empty after progress had been made"};
    if (const auto aside = MovedAside(data); !aside.empty()) throw Failure{"the store was moved aside: " + aside.front().string()};
    try {
        engine::PlayerPrefs store(db);  // the game's own opener: it moves a damaged file aside
    } catch (const engine::PrefsError& e) {
        throw Failure{std::string("the store does not open: ") + e.what()};
    }
    if (const auto aside = MovedAside(data); !aside.empty()) throw Failure{"the store was moved aside when opened: " + aside.front().string()};

    const auto rows = Rows(db);
    Snapshot now;
    for (const auto& [key, value] : rows) {
        if (key.rfind("Stored", 0) == 0) {
            const std::string name = key.substr(6);
            const auto hash = rows.find("Hash" + name);
            if (hash == rows.end()) throw Failure{key + " has no Hash" + name};
            if (MyPlayerPrefs::CalculateHash(value) != hash->second)
                throw Failure{key + " = \"" + value + "\" fails its checksum (Hash" + name + " = \"" + hash->second + "\")"};
            now.values[name] = value;
        } else if (key.rfind("Hash", 0) == 0 && !rows.count("Stored" + key.substr(4))) {
            throw Failure{key + " has no Stored" + key.substr(4)};
        }
    }
    now.ledgerBalance = Number(rows, CoinLedger::kBalanceKey);
    now.ledgerReturnMoney = Number(rows, CoinLedger::kReturnMoneyKey);

    auto value = [](const Snapshot& s, const std::string& name) -> std::optional<long long> {
        const auto it = s.values.find(name);
        if (it == s.values.end()) return std::nullopt;
        try {
            return std::stoll(it->second);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // Coins: what the ledger recorded is what the store holds.
    const long long balance = value(now, "Balance").value_or(0), held = value(now, "ReturnMoney").value_or(0);
    if (balance != now.ledgerBalance.value_or(0) || held != now.ledgerReturnMoney.value_or(0)) {
        const auto last = rows.find(CoinLedger::kLastKey);
        throw Failure{"coins not conserved: Balance " + std::to_string(balance) + ", ReturnMoney " + std::to_string(held) +
                      "; the ledger says " + std::to_string(now.ledgerBalance.value_or(0)) + " and " +
                      std::to_string(now.ledgerReturnMoney.value_or(0)) + " (last step: " +
                      (last == rows.end() ? std::string("none") : last->second) + ")"};
    }
    // Progress never goes back.
    for (const auto& [name, text] : before.values) {
        const auto old = value(before, name);
        const auto got = value(now, name);
        const bool flag = name.rfind("IsLevelOpened", 0) == 0 || name.rfind("IsLevelPassed", 0) == 0 ||
                          name.rfind("IsLevelWStar", 0) == 0 || name.rfind("IsSkinOpened", 0) == 0;
        if (flag && old.value_or(0) > 0 && got.value_or(0) <= 0) throw Failure{name + " went back from " + text + " to " + (got ? std::to_string(*got) : "missing")};
        if (name.rfind("BestTime", 0) == 0 && old.value_or(-1) >= 0 && (!got || *got < 0 || *got > *old))
            throw Failure{name + " rose from " + text + " to " + (got ? std::to_string(*got) : "missing")};
        if (name == "TotalDeath" && got.value_or(0) < old.value_or(0))
            throw Failure{"TotalDeath fell from " + text + " to " + (got ? std::to_string(*got) : "missing")};
    }
    return now;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Tail(const std::string& text, int lines) {
    size_t at = text.size();
    for (int n = 0; n <= lines && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// One run of the game: its stdout comes through a pipe, its stderr goes to `log`.
struct Run {
    pid_t pid = -1;
    int out = -1;
    std::string pending;
    long steps = 0;
    long saves = 0;
    std::optional<Clock::time_point> killAtSave;  // from then, kill right after the next save (the run then pauses)
    bool playing = false;
    bool killed = false;
    bool exited = false;
    int status = 0;
};

Run Start(const std::string& game, const std::string& assets, const fs::path& data, const fs::path& log, uint32_t seed) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw Failure{std::string("pipe: ") + std::strerror(errno)};
    const std::vector<std::string> args = {game, "--headless", "--soak", std::to_string(seed), "--data-dir", data.string(),
                                           "--assets", assets,
                                           // Ads come fast and short (rewarded videos pay coins too); the
                                           // services are down at once: made-up opponents, designer settings.
                                           "--ads-seed", std::to_string(seed), "--setting", "ads.fill=0.7",
                                           "--setting", "ads.load.min=0.2", "--setting", "ads.load.max=0.5",
                                           "--setting", "ads.countdown.interstitial=1", "--setting", "ads.countdown.rewarded=1",
                                           "--setting", "leaderboard.url=http://127.0.0.1:1",
                                           "--setting", "ads.settings.url=http://127.0.0.1:1/",
                                           "--setting", "ads.promo.horizontal.url=http://127.0.0.1:1/h.png",
                                           "--setting", "ads.promo.vertical.url=http://127.0.0.1:1/v.png"};
    const pid_t pid = ::fork();
    if (pid < 0) throw Failure{std::string("fork: ") + std::strerror(errno)};
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(game.c_str(), argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    Run run;
    run.pid = pid;
    run.out = fds[0];
    return run;
}

// Reads what the run printed until `until` (or its end); false when it ended by itself.
bool Pump(Run& run, Clock::time_point until) {
    while (Clock::now() < until) {
        pollfd p{run.out, POLLIN, 0};
        const int wait = static_cast<int>(std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
        if (::poll(&p, 1, std::min(wait, 50)) > 0) {
            char buf[4096];
            const ssize_t n = ::read(run.out, buf, sizeof buf);
            if (n <= 0) {
                ::waitpid(run.pid, &run.status, 0);
                run.exited = true;
                return false;
            }
            run.pending.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = run.pending.find('\n')) != std::string::npos;) {
                const std::string line = run.pending.substr(0, nl);
                run.pending.erase(0, nl + 1);
                if (line.rfind("soak: step ", 0) == 0) {
                    ++run.steps;
                    run.playing = true;
                } else if (line == "soak: saved" && (++run.saves, run.killAtSave && Clock::now() >= *run.killAtSave)) {
                    ::kill(run.pid, SIGKILL);
                    run.killed = true;
                    return true;
                }
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME ASSETS [--seconds S] [--seed N] [--keep]\n", argv[0]);
        return 2;
    }
    const std::string game = fs::absolute(argv[1]).string(), assets = fs::absolute(argv[2]).string();
    double seconds = 90;
    uint32_t seed = 1;
    bool keep = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--keep") keep = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "inchworm-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern, data = work / "data", log = work / "run.log";
    fs::create_directories(data);
    engine::Platform::SetDataFolder(data);  // the checks read checksums with the run's device identifier

    std::mt19937 random(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const auto begin = Clock::now(), end = begin + After(seconds);
    double startup = 3;  // seconds to the first step, measured as the runs go
    long kills = 0, steps = 0, atSave = 0;
    Snapshot last;
    std::string failure;
    try {
        for (uint32_t n = 0; Clock::now() < end; ++n) {
            Run run = Start(game, assets, data, log, seed * 1000 + n);
            const auto started = Clock::now();
            // Some kills land while the game starts (the store opening, its first writes), some
            // right after a save (between two saves of one step), the rest at a random moment of
            // play, once a step has been made.
            const double how = uniform(0, 1);
            if (how < 0.2) {
                Pump(run, started + After(uniform(0, startup)));
            } else if (how < 0.6) {
                run.killAtSave = started + After(uniform(0, startup + 4));
                Pump(run, started + std::chrono::seconds(120));
                if (!run.killed && !run.exited) throw Failure{"no save within 120 s of a start"};
            } else {
                const auto limit = started + std::chrono::seconds(120);
                while (!run.playing && !run.exited && Clock::now() < limit) Pump(run, Clock::now() + std::chrono::milliseconds(50));
                if (!run.playing && !run.exited) throw Failure{"no step made within 120 s of a start"};
                startup = 0.8 * startup + 0.2 * Seconds(Clock::now() - started);
                Pump(run, Clock::now() + After(uniform(0.05, 4)));
            }
            if (run.exited) {
                throw Failure{"the game ended by itself (status " + std::to_string(run.status) + ")"};
            }
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &run.status, 0);
            ::close(run.out);
            ++kills;
            atSave += run.killed;
            steps += run.steps;
            try {
                last = Check(data, ReadFile(log), last);
            } catch (const engine::PrefsError& e) {
                throw Failure{e.what()};
            }
        }
        if (kills < 5) throw Failure{"only " + std::to_string(kills) + " kills in " + std::to_string(seconds) + " s"};
        if (steps == 0) throw Failure{"no step was made"};
    } catch (const Failure& f) {
        failure = "after kill " + std::to_string(kills) + ": " + f.what;
    }
    const double minutes = Seconds(Clock::now() - begin) / 60;
    std::printf("soak: %ld kills (%ld right after a save) in %.1f min: %.1f kills per minute, %ld steps, %.1f steps per kill\n",
                kills, atSave, minutes, kills / minutes, steps, kills ? static_cast<double>(steps) / kills : 0.0);
    if (!failure.empty()) {
        std::printf("soak: FAILED %s\nsoak: the data and the last run's log are kept in %s\n--- last run's log:\n%s\n", failure.c_str(),
                    work.c_str(), Tail(ReadFile(log), 30).c_str());
        return 1;
    }
    std::printf("soak: every check held\n");
    if (keep) std::printf("soak: kept %s\n", work.c_str());
    else fs::remove_all(work);
    return 0;
}
