/*
 * Runs a private PostgreSQL server for the tests in a temporary folder that holds its data, its
 * log and its Unix socket. The constructor finds the installed programs, creates the data folder
 * and starts the server; the destructor stops it and deletes the folder. Start and Stop can also
 * be used in between to take the server down and bring it back with its data. Commands go through
 * Run, SQL goes through Execute, and both turn failure into an exception.
 */
#include "PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

constexpr uid_t kNobody = 65534;

// The newest installed server's program folder, or empty.
std::string FindServerPrograms() {
  // With the error code passed, a missing folder gives an empty loop and not an exception.
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    if (std::filesystem::exists(entry.path() / "bin/initdb") && std::filesystem::exists(entry.path() / "bin/pg_ctl")) {
      found.push_back(entry.path() / "bin");
    }
  }
  if (found.empty()) return {};
  // Versions are compared as numbers, since as text "16" would sort before "9"; the folder names
  // therefore have to begin with a number.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::stoi(a.parent_path().filename().string()) < std::stoi(b.parent_path().filename().string());
  });
  return found.back().string();
}

// A file that cannot be opened gives an empty string, which Run relies on when there is no
// server.log yet.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PostgresServer& PostgresServer::Shared() {
  // Built at the first call and destroyed at normal program exit; if the constructor throws, the
  // next call tries again.
  static PostgresServer server;
  return server;
}

PostgresServer::PostgresServer() {
  bin_ = FindServerPrograms();
  if (bin_.empty()) {
    throw std::runtime_error(
        "PostgreSQL's server programs (initdb, pg_ctl under /usr/lib/postgresql) are missing: run "
        "scripts/install-deps.sh");
  }
  char pattern[] = "/tmp/inchworm-pg-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
  dir_ = pattern;
  // PostgreSQL refuses to run as root, so root hands the folder to nobody and Run starts the
  // commands under that user. Both must be settled before the first Run.
  asNobody_ = ::geteuid() == 0;
  if (asNobody_ && ::chown(dir_.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("cannot hand " + dir_ + " to nobody");
  Run({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "inchworm", "--auth=trust", "--no-sync", "--locale=C", "-E",
       "UTF8", "--no-instructions"},
      "initdb");
  Start();
}

PostgresServer::~PostgresServer() {
  try {
    // An immediate stop skips the orderly shutdown, which is fine for data about to be deleted.
    // Run throws if the server is already stopped, and an exception leaving a destructor would end
    // the process.
    Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, "pg_ctl stop");
  } catch (const std::exception&) {
    // Nothing to stop any more.
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void PostgresServer::Start() {
  // No TCP at all; fsync is off because a test's data need not survive a power cut.
  Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/server.log", "-w", "-t", "30", "-o",
       "-k " + dir_ + " -c listen_addresses='' -c fsync=off -c max_connections=300 -c shared_buffers=32MB", "start"},
      "pg_ctl start");
}

void PostgresServer::Stop() {
  // A fast stop disconnects clients but shuts down in order, so a later Start finds the same
  // databases.
  Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "fast", "-w", "stop"}, "pg_ctl stop");
}

void PostgresServer::Run(const std::vector<std::string>& args, const std::string& what) {
  std::vector<std::string> argv;
  if (asNobody_) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // The pointers lead into argv's strings, so the loop takes references and argv must not change
  // until the spawn is done.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const std::string output = dir_ + "/" + "command.log";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the open above, so that errors join the normal output in the same file.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addchdir_np(&files, dir_.c_str());  // where "nobody" may be
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, raw[0], &files, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) throw std::runtime_error(what + ": cannot start " + argv[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A command killed by a signal counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(what + " failed:\n" + ReadAll(output) + ReadAll(dir_ + "/server.log"));
  }
}

void PostgresServer::Execute(const std::string& uri, const std::string& sql) {
  PGconn* conn = PQconnectdb(uri.c_str());
  PGresult* r = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
  const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
  // The message belongs to the connection, so it is copied before PQfinish frees it. PQfinish is
  // needed even when connecting failed.
  const std::string why = PQerrorMessage(conn);
  PQclear(r);
  PQfinish(conn);
  if (!ok) throw std::runtime_error("PostgreSQL: " + why);
}

std::string PostgresServer::CreateDatabase() {
  const std::string name = "test" + std::to_string(++databases_);
  // A new database is created from a connection to an existing one, here postgres. The host
  // parameter is a folder, which makes libpq use the Unix socket there.
  Execute("postgresql:///postgres?host=" + dir_ + "&user=inchworm", "CREATE DATABASE " + name);
  return "postgresql:///" + name + "?host=" + dir_ + "&user=inchworm";
}
