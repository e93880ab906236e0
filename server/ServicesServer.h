#pragma once
// The local services over HTTP: the leaderboard, the ads settings file and the promotion pictures.
//
//   GET /multiplayer/multiLeaderboard.php?action=...&game=...   leaderboard (LeaderboardProtocol)
//   GET /ads/settings                                            the ads settings XML file
//   GET /promo/<name>.png                                        a picture of the promotion folder
//
// Event driven (Boost.Beast over Asio): a few threads serve any number of connections, so clients
// that keep connections open cannot starve the others. New connections are handed to the threads in
// turn and stay on theirs. A connection is closed when no request begins within the idle timeout,
// or when a begun request is not complete within the read timeout.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "server/LeaderboardProtocol.h"
#include "server/RequestLog.h"

namespace services {

struct ServicesConfig {
  std::string host = "127.0.0.1";
  int port = 8765;              // 0: any free port
  std::string adsSettingsFile;  // served at /ads/settings
  std::string promoDir;         // pictures served at /promo/
  // Threads that serve connections and run the store's calls. Each runs an event loop of its own
  // over the connections it was handed. The store's pending reads (LeaderboardStore::
  // OpenPendingReads) answer later on that loop; any other store call that waits for a database
  // holds up the other connections of its thread: over PostgreSQL, use a few threads per core.
  int threads = 4;
  // SO_REUSEPORT: instances listening on the same port share its connections (the kernel spreads them).
  bool reusePort = false;
  std::chrono::milliseconds idleTimeout{5000};  // between requests on a kept-alive connection
  std::chrono::milliseconds readTimeout{5000};  // from a request's first byte to its end; also per answer written
  // Connections waiting for a request at most, shared out evenly between the threads; past its
  // share a thread closes its connection idle longest, so that idle clients cannot use up the
  // descriptors a real client needs.
  std::size_t maxIdleConnections = 4096;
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
  // Stops Run() from any thread (also before Run() has started); requests being answered finish first.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
