/*
 * Gives each test a temporary folder, a store and, once Start is called, a server on its own
 * thread with one keep-alive client. SetUp opens the store but starts no server, so a test can
 * still change the config. Call builds a query and hands it to Get, which needs the client that
 * Start creates.
 */
#include "ServicesFixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "PostgresServer.h"

std::ostream& operator<<(std::ostream& os, const Answer& a) { return os << a.status << " \"" << a.body << "\""; }

std::string Encode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : value) {
    // A plain char may be negative, which isalnum does not accept and which would break the table
    // index below. A space (0x20) becomes "%20".
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::kSqlite ? "Sqlite" : "Postgres";
}

// Members initialize in declaration order: the port is bound before the thread starts, so port()
// is valid at once.
RunningServer::RunningServer(services::LeaderboardStore& store, const services::ServicesConfig& config, std::FILE* log)
    : log_(log), server_(store, config, log_), port_(server_.Bind()), thread_([this] { server_.Run(); }) {}

RunningServer::~RunningServer() {
  server_.Stop();
  thread_.join();
}

void ServicesFixture::SetUp() {
  dir = std::filesystem::temp_directory_path() /
        ("inchworm-services-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  config.port = 0;
  config.threads = 24;
  address = Kind() == StoreKind::kSqlite ? (dir / "services.db").string() : PostgresServer::Shared().CreateDatabase();
  // Opened with 24 threads; a later change to config.threads reaches only the server and stores
  // opened afterwards.
  store = OpenStore();
}

std::unique_ptr<services::LeaderboardStore> ServicesFixture::OpenStore() const {
  return services::OpenLeaderboardStore(address, config.threads);
}

void ServicesFixture::Start() {
  logFile_ = std::fopen((dir / "requests.log").c_str(), "w");
  server_ = std::make_unique<RunningServer>(*store, config, logFile_);
  port = server_->port();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  client_->set_keep_alive(true);
}

void ServicesFixture::TearDown() {
  client_.reset();  // closes its connection, so the server need not wait for it
  // The server uses the log file and the store, so it must end before either is closed.
  server_.reset();
  // Null when the test never called Start.
  if (logFile_) std::fclose(logFile_);
  store.reset();
  std::filesystem::remove_all(dir);
}

Answer ServicesFixture::Call(const std::string& action, const Args& args, const std::string& game) {
  std::string path = "/multiplayer/multiLeaderboard.php?action=" + Encode(action) + "&game=" + Encode(game);
  for (const auto& [k, v] : args) path += "&" + k + "=" + Encode(v);
  return Get(path);
}

Answer ServicesFixture::Get(const std::string& path) {
  auto res = client_->Get(path.c_str());
  // Status -1 marks a request without any HTTP answer; the body then names the error.
  if (!res) return {-1, httplib::to_string(res.error())};
  return {res->status, res->body};
}

std::string ServicesFixture::Log() const {
  std::ifstream in(dir / "requests.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
