#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary folder, listening only on a
// Unix socket there, stopped and removed when the test program ends. As root it runs as "nobody"
// (PostgreSQL refuses to run as root).

#include <string>
#include <vector>

class PostgresServer {
 public:
  // The program's server, started on first use. Throws std::runtime_error when PostgreSQL's server
  // programs are missing or the server does not start.
  static PostgresServer& Shared();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Runs SQL on the database at `uri`; throws when it fails.
  static void Execute(const std::string& uri, const std::string& sql);
  // Creates an empty database; answers its connection URI.
  std::string CreateDatabase();
  // Stops the server (fast shutdown: open connections are cut) and starts it again on the same data.
  void Stop();
  void Start();

 private:
  PostgresServer();
  void Run(const std::vector<std::string>& args, const std::string& what);

  std::string bin_;
  std::string dir_;
  bool asNobody_ = false;
  int databases_ = 0;
};
