#pragma once
// A real services server on an ephemeral loopback port over a fresh store (a SQLite file in a
// temporary folder, or a database of the test's own PostgreSQL server), and a keep-alive client.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/LeaderboardStore.h"
#include "server/RequestLog.h"
#include "server/ServicesServer.h"

struct Answer {
  int status = 0;
  std::string body;
  bool operator==(const Answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Answer& a);

using Args = std::vector<std::pair<std::string, std::string>>;

enum class StoreKind { kSqlite, kPostgres };

// One services server running on a thread of its own until destroyed.
class RunningServer {
 public:
  RunningServer(services::LeaderboardStore& store, const services::ServicesConfig& config, std::FILE* log);
  ~RunningServer();
  int port() const { return port_; }

 private:
  services::RequestLog log_;
  services::ServicesServer server_;
  int port_ = 0;
  std::thread thread_;
};

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual StoreKind Kind() const { return StoreKind::kSqlite; }

  // Starts the server; tests that need other settings change `config` first.
  void Start();
  // Another store over the same data: a second instance's, or the same file reopened (the first
  // store must be closed for SQLite).
  std::unique_ptr<services::LeaderboardStore> OpenStore() const;
  // GET of the leaderboard with game key `game`, then the arguments (encoded here) in order.
  Answer Call(const std::string& action, const Args& args = {}, const std::string& game = "G");
  Answer Get(const std::string& path);
  std::string Log() const;

  std::filesystem::path dir;
  std::string address;  // the SQLite file or the PostgreSQL URI
  services::ServicesConfig config;
  std::unique_ptr<services::LeaderboardStore> store;
  int port = 0;

 private:
  std::FILE* logFile_ = nullptr;
  std::unique_ptr<RunningServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

// Suites that every store must pass: TEST_P, instantiated with EachStore().
class EachStoreFixture : public ServicesFixture, public ::testing::WithParamInterface<StoreKind> {
 protected:
  StoreKind Kind() const override { return GetParam(); }
};
inline auto EachStore() { return ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres); }
std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info);

// Percent-encodes every byte but letters and digits.
std::string Encode(const std::string& value);
