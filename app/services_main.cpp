// inchworm-services: the local leaderboard, ads settings and promotion picture services.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/LeaderboardStore.h"
#include "server/NameList.h"
#include "server/PromoPictures.h"
#include "server/RequestLog.h"
#include "server/ServicesServer.h"

namespace {

// Picks the folder by the first variable that is set and not empty: an empty XDG_DATA_HOME counts
// as unset and falls through to HOME. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/inchworm; with neither, it is the working directory. The folder is only
// named here; main creates it after parsing.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/inchworm";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/inchworm";
  return ".";
}

// The cores this process may run on (taskset and cgroups' cpusets narrow it).
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The fixed-size set holds 1024 CPUs, and the call fails on a kernel whose mask is larger, so
  // the count then comes from the standard library. That one may answer 0 for unknown, hence the
  // floor of 1: the result is never 0.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Local leaderboard, ads settings and promotion picture services for Inchworm"};
  // Each option below is bound to a variable, so the value a variable holds before parsing is its
  // default, and capture_default_str copies it into the help text at that moment.
  services::ServicesConfig config;
  std::string assets = "assets";
  std::string dataDir = DefaultDataDir();
  std::string db;
  std::string gameKey = "inchworm";
  int seedPlayers = 200;
  int dbConnections = 64;
  app.add_option("--host", config.host, "Address to listen on")->capture_default_str();
  app.add_option("--port", config.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--assets", assets, "Folder of the sample ads settings, name list and promotion pictures")
      ->capture_default_str();
  app.add_option("--data-dir", dataDir, "Folder of the database and the generated pictures")->capture_default_str();
  app.add_option("--db", db,
                 "SQLite database file (default: DATA-DIR/services.db), or a PostgreSQL address "
                 "postgresql://... (the password comes from PGPASSWORD or ~/.pgpass)");
  app.add_option("--db-connections", dbConnections,
                 "PostgreSQL connections for writes at most (one per thread at most)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  int dbReadConnections = 2;
  app.add_option("--db-read-connections", dbReadConnections,
                 "PostgreSQL connections per thread for reads, each carrying the reads of many requests at once")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--ads-settings", config.adsSettingsFile, "Ads settings XML file (default: ASSETS/ads/settings.xml)");
  app.add_option("--promo-dir", config.promoDir,
                 "Folder of promotion pictures (default: samples painted into DATA-DIR/promo)");
  app.add_option("--game-key", gameKey, "Game key that --seed-players fills")->capture_default_str();
  app.add_option("--seed-players", seedPlayers, "Generated players for a game key that has none")
      ->check(CLI::Range(0, 100000))
      ->capture_default_str();
  int threads = 0;
  app.add_option("--threads", threads,
                 "Threads serving connections, each with many (default: one per usable core over SQLite, whose "
                 "answers never wait; two per core over PostgreSQL, where reads wait without holding a thread "
                 "but a write holds its thread while it waits for the database)")
      ->check(CLI::Range(1, 1024));
  app.add_flag("--reuse-port", config.reusePort,
               "Share the port with other instances started with this flag (SO_REUSEPORT)");
  // Returns from main on --help or a bad argument, before any folder, database or socket is
  // touched.
  CLI11_PARSE(app, argc, argv);

  // Each open connection takes a descriptor: allow as many as the system lets this process have.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // A process may raise its soft limit up to the hard one without privileges. If the call fails,
    // the service carries on with the old limit.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before the first thread is started: a thread with these signals unblocked could
  // receive one, and the default action would end the whole process instead of waking sigwait.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    std::filesystem::create_directories(dataDir);
    // Paths that depend on other options are filled in only now, since --data-dir and --assets may
    // have changed them.
    if (db.empty()) db = (std::filesystem::path(dataDir) / "services.db").string();
    // 0 means --threads was not given; the 1 to 1024 check applies only to a value from the
    // command line. With 8 usable cores this gives 8 threads over SQLite and 16 over PostgreSQL.
    config.threads = threads > 0 ? threads : UsableCores() * (services::IsPostgresAddress(db) ? 2 : 1);
    if (config.adsSettingsFile.empty()) config.adsSettingsFile = (std::filesystem::path(assets) / "ads/settings.xml").string();
    if (config.promoDir.empty()) {
      config.promoDir = (std::filesystem::path(dataDir) / "promo").string();
      // Samples are put only into the default folder; one named with --promo-dir is used as it is.
      services::PromoPictures::EnsureSamples(config.promoDir);
    }

    std::unique_ptr<services::LeaderboardStore> opened =
        services::OpenLeaderboardStore(db, std::min(dbConnections, config.threads), dbReadConnections);
    services::LeaderboardStore& store = *opened;
    const auto names = services::NameList::Read((std::filesystem::path(assets) / "names/nicknames.txt").string());
    if (const int added = store.Seed(gameKey, names, seedPlayers); added > 0) {
      std::cerr << "seeded " << added << " players for game key " << gameKey << "\n";
    }

    services::RequestLog log(stderr);
    // Declared after the store and the log, so it is destroyed before them.
    services::ServicesServer server(store, config, log);
    // Binding comes before the serving thread so that the line below can print the port returned,
    // which matters with --port 0, and so that an exception thrown here reaches the catch.
    const int port = server.Bind();
    std::cerr << "inchworm-services listening on http://" << config.host << ":" << port << " (" << store.Description() << ")\n";
    std::thread serving([&] { server.Run(); });
    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives, so serving needs a thread of
    // its own.
    sigwait(&stopSignals, &signal);
    std::cerr << "stopping on signal " << signal << "\n";
    server.Stop();
    // Waits for Run to return, because the thread uses the server by reference, and destroying a
    // thread that was not joined would terminate the program.
    serving.join();
  } catch (const std::exception& e) {
    std::cerr << "inchworm-services: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
