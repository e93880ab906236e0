#pragma once
// The local services over HTTP: the leaderboard, the ads settings file and the promotion pictures.
//
//   GET /multiplayer/multiLeaderboard.php?action=...&game=...   leaderboard (LeaderboardProtocol)
//   GET /ads/settings                                            the ads settings XML file
//   GET /promo/<name>.png                                        a picture of the promotion folder
//
// Keep-alive connections each hold a worker thread while open, so `threads` should cover the number
// of clients expected at once.

#include <atomic>
#include <memory>
#include <string>

#include "server/LeaderboardProtocol.h"
#include "server/RequestLog.h"

namespace httplib {
class Server;
}

namespace services {

struct ServicesConfig {
  std::string host = "127.0.0.1";
  int port = 8765;              // 0: any free port
  std::string adsSettingsFile;  // served at /ads/settings
  std::string promoDir;         // pictures served at /promo/
  int threads = 64;
  // SO_REUSEPORT: instances listening on the same port share its connections (the kernel spreads them).
  bool reusePort = false;
};

class ServicesServer {
 public:
  ServicesServer(LeaderboardStore& store, ServicesConfig config, RequestLog& log);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds the listening socket; answers the port. Throws std::runtime_error when it cannot.
  int Bind();
  // Serves until Stop(); call after Bind(), usually on a thread of its own.
  void Run();
  // Stops Run() from any thread (also before Run() has started); open requests finish first.
  void Stop();

 private:
  void Routes();

  ServicesConfig config_;
  LeaderboardProtocol protocol_;
  RequestLog& log_;
  std::unique_ptr<httplib::Server> http_;
  int listenSocket_ = -1;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> runEntered_{false};
  std::atomic<bool> runLeft_{false};
};

}  // namespace services
