#pragma once
// A real services server on an ephemeral loopback port over a fresh SQLite file in a temporary
// folder, and a keep-alive client for it.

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

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server; tests that need other settings change `config` first.
  void Start();
  // GET of the leaderboard with game key `game`, then the arguments (encoded here) in order.
  Answer Call(const std::string& action, const Args& args = {}, const std::string& game = "G");
  Answer Get(const std::string& path);
  std::string Log() const;

  std::filesystem::path dir;
  services::ServicesConfig config;
  std::unique_ptr<services::LeaderboardStore> store;
  int port = 0;

 private:
  std::FILE* logFile_ = nullptr;
  std::unique_ptr<services::RequestLog> log_;
  std::unique_ptr<services::ServicesServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

// Percent-encodes every byte but letters and digits.
std::string Encode(const std::string& value);
