// A minute of load on the real inchworm-services binary over a fresh SQLite file: 64 keep-alive
// clients sending every action of the protocol, and 16 that send requests they never finish. Every
// request is answered, the slow ones are cut off without holding anyone up, and afterwards the
// server is back to the memory and descriptors it started with, and the file holds every score that
// was acknowledged. INCHWORM_SOAK_SECONDS sets the length (60 by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Loopback.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kClients = 64;
constexpr int kSlowClients = 16;
constexpr int kAdders = 32;             // names that only ever gain points, from every client
constexpr int kRegistrationsEach = 8;   // "user" calls per client: each may register a new player
constexpr std::chrono::seconds kReadTimeout{5};  // the server's default
constexpr const char* kGame = "soak";

std::string AdderName(int i) { return "adder-" + std::to_string(i); }

// The server as a child process, its log in a file.
class ServerProcess {
 public:
  explicit ServerProcess(const fs::path& dir) : dir_(dir) {
    const std::string binary = std::string(INCHWORM_BINARY_DIR) + "/app/inchworm-services";
    const std::string assets = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    const std::string data = (dir / "data").string();
    // Two threads, as on a two-core machine, wherever it runs: every thread's allocator caches count
    // towards the memory check, so the figure must not follow the machine's size.
    std::vector<std::string> args = {binary, "--host", "127.0.0.1", "--port", "0", "--assets", assets,
                                     "--data-dir", data, "--game-key", kGame, "--seed-players", "100",
                                     "--threads", "2"};
    // The sanitizer keeps freed memory aside (256 MB by default) and never hands free pages back:
    // the memory check would see the allocator's hoard instead of what the server holds.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) env.emplace_back(*e);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                  "quarantine_size_mb=1:thread_local_quarantine_size_kb=64:allocator_release_to_os_interval_ms=100");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, binary.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
      pid_ = -1;
      return;
    }
    // "inchworm-services listening on http://127.0.0.1:PORT (...)"
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (port_ == 0 && Clock::now() < deadline && Running()) {
      std::ifstream in(log());
      std::string line;
      while (std::getline(in, line)) {
        const auto at = line.find("listening on http://127.0.0.1:");
        if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 30);
      }
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  int port() const { return port_; }
  fs::path log() const { return dir_ / "server.log"; }
  fs::path database() const { return dir_ / "data" / "services.db"; }

  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Resident memory in bytes.
  long Resident() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long kb = -1;
    while (status >> key) {
      if (key == "VmRSS:") {
        status >> kb;
        break;
      }
    }
    return kb * 1024;
  }

  int Descriptors() const {
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  // SIGTERM, then the exit status (-1 when it had to be killed).
  int Stop(std::chrono::seconds limit) {
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// What the clients saw.
struct Tally {
  std::mutex mutex;
  std::vector<double> latencies;  // ms, of every answered request
  std::map<std::string, int> unexpected;  // what went wrong, with counts
  std::atomic<long> requests{0};
  std::array<std::atomic<std::int64_t>, kAdders> added{};  // acknowledged points per adder

  void Fail(const std::string& what) {
    const std::lock_guard lock(mutex);
    ++unexpected[what];
  }
};

bool ValidLines(const std::string& body, std::size_t maxLines, int fields) {
  if (body.empty()) return true;
  std::size_t lines = 0;
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);) {
    ++lines;
    if (std::count(line.begin(), line.end(), ';') != fields - 1) return false;
  }
  return lines <= maxLines;
}

// One keep-alive client: a weighted mix of every action, over the shared adders and two names of
// its own that it renames back and forth and sets scores on. Answers what it expects its own name
// to hold at the end.
std::pair<std::string, std::int64_t> MixedClient(int port, int id, Clock::time_point end, Tally& tally) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_connection_timeout(std::chrono::seconds(10));
  client.set_read_timeout(std::chrono::seconds(20));  // far above any answer time: a miss is a fault
  std::mt19937 rng(static_cast<unsigned>(id) * 7919u + 1);
  const std::string base = std::string("/multiplayer/multiLeaderboard.php?game=") + kGame + "&action=";
  const std::string ownA = "own-" + std::to_string(id) + "-a", ownB = "own-" + std::to_string(id) + "-b";
  std::string mine = ownA;
  std::int64_t myScore = 0;
  int registrations = 0;
  std::vector<double> latencies;
  latencies.reserve(1 << 16);

  // One request; answers its body when the status is the expected one.
  auto call = [&](const std::string& what, const std::string& path, int expected = 200) -> std::optional<std::string> {
    const auto started = Clock::now();
    auto res = client.Get(path.c_str());
    ++tally.requests;
    if (!res) {
      tally.Fail(what + ": no answer (" + httplib::to_string(res.error()) + ")");
      return std::nullopt;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    if (res->status != expected) {
      tally.Fail(what + ": status " + std::to_string(res->status));
      return std::nullopt;
    }
    return res->body;
  };
  auto check = [&](const std::string& what, bool ok) {
    if (!ok) tally.Fail(what + ": malformed answer");
  };
  auto anyName = [&] {
    return std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? mine : AdderName(std::uniform_int_distribution<int>(0, kAdders - 1)(rng));
  };

  call("set_score", base + "set_score&name=" + mine + "&count=0");
  while (Clock::now() < end) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    if (roll < 25) {
      if (auto body = call("get_score", base + "get_score&name=" + anyName())) {
        check("get_score", !body->empty() && body->find_first_not_of("-0123456789") == std::string::npos);
      }
    } else if (roll < 45) {
      const int count = std::uniform_int_distribution<int>(1, 10)(rng);
      if (auto body = call("rand_name", base + "rand_name&name=" + anyName() + "&count=" + std::to_string(count))) {
        check("rand_name", ValidLines(*body, static_cast<std::size_t>(count), 3));
      }
    } else if (roll < 65) {
      const int adder = std::uniform_int_distribution<int>(0, kAdders - 1)(rng);
      const int points = std::uniform_int_distribution<int>(1, 100)(rng);
      if (call("add_score", base + "add_score&name=" + AdderName(adder) + "&count=" + std::to_string(points))) {
        tally.added[static_cast<std::size_t>(adder)] += points;
      }
    } else if (roll < 72) {
      const auto score = std::uniform_int_distribution<std::int64_t>(0, 1000000)(rng);
      if (call("set_score", base + "set_score&name=" + mine + "&count=" + std::to_string(score))) myScore = score;
    } else if (roll < 77) {
      const std::string other = mine == ownA ? ownB : ownA;
      if (auto body = call("change_name", base + "change_name&old_name=" + mine + "&new_name=" + other)) {
        check("change_name", *body == other);
        if (*body == other) mine = other;
      }
    } else if (roll < 83) {
      if (auto body = call("top10", base + "top10")) check("top10", ValidLines(*body, 10, 2));
    } else if (roll < 89) {
      if (auto body = call("rating", base + "rating&name=" + anyName())) check("rating", ValidLines(*body, 1, 2));
    } else if (roll < 93) {
      if (auto body = call("rand_name", base + "rand_name")) check("rand_name", ValidLines(*body, 1, 3) && !body->empty());
    } else if (roll < 95) {
      // A name from a bounded set; taken names get a free variant, so registrations are capped.
      if (registrations < kRegistrationsEach) {
        ++registrations;
        const std::string name = "Racer" + std::to_string(std::uniform_int_distribution<int>(0, 15)(rng));
        if (auto body = call("user", base + "user&name=" + name)) check("user", body->starts_with("Racer"));
      }
    } else if (roll < 97) {
      // Refusals are answers too, and change nothing.
      call("refusal", base + "add_score&name=" + AdderName(0) + "&count=lots", 400);
    } else if (roll < 98) {
      call("ads settings", "/ads/settings?package=soak&market=android");
    } else {
      call("promotion", "/promo/horizontal.png?package=soak");
    }
  }
  const std::lock_guard lock(tally.mutex);
  tally.latencies.insert(tally.latencies.end(), latencies.begin(), latencies.end());
  return {mine, myScore};
}

// Sends the start of a request, then a byte every 250 ms, never finishing it, until the server
// closes the connection; then again on a new one. Each must be cut off, unanswered, near the read
// timeout.
void SlowClient(int port, Clock::time_point end, Tally& tally, std::atomic<int>& cutOff) {
  while (Clock::now() < end) {
    const int fd = server_test::ConnectLoopback(port);
    if (fd < 0) {
      tally.Fail("slow client: cannot connect");
      return;
    }
    const std::string head = std::string("GET /multiplayer/multiLeaderboard.php?game=") + kGame + "&action=top10 HTTP/1.1\r\nX-Slow: ";
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const auto opened = Clock::now();
    bool closed = false;
    while (!closed && Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 250) > 0) {
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) tally.Fail("slow client: answered an unfinished request");
        closed = true;
      } else if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) {
        closed = true;
      }
    }
    const auto held = Clock::now() - opened;
    ::close(fd);
    if (!closed) break;  // the soak ended first
    ++cutOff;
    // The deadline is checked a few times per timeout; a wide margin for a crowded machine.
    if (held > kReadTimeout * 3) tally.Fail("slow client: held past its read timeout");
  }
}

std::string IntegrityCheck(const fs::path& file, std::map<std::string, std::int64_t>& scores) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  std::string result;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  if (sqlite3_prepare_v2(db, "SELECT name, score FROM players WHERE game = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, kGame, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      scores[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

TEST(ServicesSoak, AMinuteOfMixedAndSlowClientsLosesNothingAndLeaksNothing) {
  const char* seconds = std::getenv("INCHWORM_SOAK_SECONDS");
  const std::chrono::seconds length(seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 60);
  const fs::path dir = fs::temp_directory_path() / ("inchworm-soak-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    ServerProcess server(dir);
    ASSERT_GT(server.port(), 0) << "the server did not start; its log is in " << server.log();
    const int port = server.port();
    // The clients' own connections must not count: every check below waits for them to be gone.
    const long residentBefore = server.Resident();
    const int descriptorsBefore = server.Descriptors();

    Tally tally;
    std::atomic<int> cutOff{0};
    std::vector<std::pair<std::string, std::int64_t>> own(kClients);
    const auto started = Clock::now();
    const auto end = started + length;
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
      threads.emplace_back([&, i] { own[static_cast<std::size_t>(i)] = MixedClient(port, i, end, tally); });
    }
    for (int i = 0; i < kSlowClients; ++i) threads.emplace_back([&] { SlowClient(port, end, tally, cutOff); });
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("services soak: %ld requests in %.1f s: %.0f req/s, p50 %.2f ms, p99 %.2f ms, %d slow connections cut off\n",
                tally.requests.load(), elapsed, static_cast<double>(tally.requests) / elapsed,
                Percentile(tally.latencies, 0.50), Percentile(tally.latencies, 0.99), cutOff.load());
    for (const auto& [what, count] : tally.unexpected) ADD_FAILURE() << count << " x " << what;
    EXPECT_EQ(static_cast<long>(tally.latencies.size()), tally.requests.load()) << "requests left unanswered";
    if (length > 2 * kReadTimeout) {
      EXPECT_GE(cutOff.load(), kSlowClients) << "every slow client is cut off at least once";
    }

    // Once the clients are gone the server closes their connections at once (they hung up).
    const auto settle = Clock::now() + std::chrono::seconds(10);
    while (server.Descriptors() != descriptorsBefore && Clock::now() < settle) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(server.Descriptors(), descriptorsBefore) << "descriptors at the start and after the load";
    // What the server answers now, then what its file holds once it has stopped. Answering these
    // also lets the sanitizer's allocator hand back pages it freed under the load.
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < kAdders; ++i) {
      auto res = client.Get((std::string("/multiplayer/multiLeaderboard.php?game=") + kGame +
                             "&action=get_score&name=" + AdderName(i)).c_str());
      ASSERT_TRUE(res);
      EXPECT_EQ(res->body, std::to_string(tally.added[static_cast<std::size_t>(i)].load())) << AdderName(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long residentAfter = server.Resident();
    std::printf("services soak: resident %.1f MB at the start, %.1f MB after the load\n", residentBefore / 1048576.0,
                residentAfter / 1048576.0);
    EXPECT_LT(residentAfter - residentBefore, 20l << 20) << "resident memory grew by " << (residentAfter - residentBefore) / 1048576.0 << " MB";
    client.stop();
    EXPECT_EQ(server.Stop(std::chrono::seconds(30)), 0) << "exit status (the sanitizers' leak check included); log "
                                                        << server.log();

    std::map<std::string, std::int64_t> stored;
    EXPECT_EQ(IntegrityCheck(server.database(), stored), "ok");
    for (int i = 0; i < kAdders; ++i) {
      EXPECT_EQ(stored[AdderName(i)], tally.added[static_cast<std::size_t>(i)].load()) << AdderName(i) << " in the file";
    }
    for (int i = 0; i < kClients; ++i) {
      // The score went with the name; the name left behind is free.
      const auto& [name, score] = own[static_cast<std::size_t>(i)];
      const std::string other = name.back() == 'a' ? name.substr(0, name.size() - 1) + "b" : name.substr(0, name.size() - 1) + "a";
      EXPECT_EQ(stored.count(name), 1u) << name;
      EXPECT_EQ(stored[name], score) << name << " in the file";
      EXPECT_EQ(stored.count(other), 0u) << other;
    }
    // Only failures need the log.
    if (!HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
