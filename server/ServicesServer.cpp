#include "server/ServicesServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

namespace services {
namespace {

constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;
constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;
constexpr std::size_t kMaxBodyBytes = 4096;  // requests are GETs; a body is never needed

// The detail of a failure, handed from a handler to the request log on the same thread.
thread_local std::string tlsNote;

// The whole file, or nothing when it is missing, unreadable or larger than `limit`.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::uintmax_t limit) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string data(static_cast<std::size_t>(size), '\0');
  if (!in.read(data.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return data;
}

// `file` if it lies inside `dir` once links are resolved, else nothing.
std::optional<std::filesystem::path> Inside(const std::filesystem::path& dir, const std::filesystem::path& file) {
  std::error_code ec;
  const auto root = std::filesystem::canonical(dir, ec);
  if (ec) return std::nullopt;
  const auto target = std::filesystem::canonical(file, ec);
  if (ec || target.parent_path() != root) return std::nullopt;
  return target;
}

}  // namespace

ServicesServer::ServicesServer(LeaderboardStore& store, ServicesConfig config, RequestLog& log)
    : config_(std::move(config)), protocol_(store), log_(log), http_(std::make_unique<httplib::Server>()) {
  const auto threads = static_cast<std::size_t>(std::max(1, config_.threads));
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_tcp_nodelay(true);
  http_->set_keep_alive_max_count(100000);
  http_->set_keep_alive_timeout(5);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_payload_max_length(kMaxBodyBytes);
  // The library listens with a backlog of 5, which drops the SYNs of a burst of clients (each
  // then waits a second to retry); the listening socket is noted here to widen it after Bind.
  http_->set_socket_options([this](int sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (config_.reusePort) setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    listenSocket_ = sock;
  });
  Routes();
}

ServicesServer::~ServicesServer() = default;

void ServicesServer::Routes() {
  http_->Get("/multiplayer/multiLeaderboard.php", [this](const httplib::Request& req, httplib::Response& res) {
    Reply reply = protocol_.Answer(req.params);
    res.status = reply.status;
    res.set_content(std::move(reply.body), "text/plain; charset=utf-8");
    tlsNote = std::move(reply.note);
  });

  http_->Get("/ads/settings", [this](const httplib::Request&, httplib::Response& res) {
    if (auto xml = ReadFile(config_.adsSettingsFile, kMaxSettingsBytes)) {
      res.set_content(std::move(*xml), "application/xml; charset=utf-8");
    } else {
      res.status = 404;
      res.set_content("no ads settings\n", "text/plain; charset=utf-8");
      tlsNote = "ads settings file missing, unreadable or too large";
    }
  });

  // The pattern admits no "/" or ".", so the name cannot leave the folder; links are checked too.
  http_->Get(R"(/promo/([A-Za-z0-9_-]{1,64})\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::filesystem::path dir(config_.promoDir);
    std::optional<std::string> png;
    if (!config_.promoDir.empty()) {
      if (auto file = Inside(dir, dir / (req.matches[1].str() + ".png"))) png = ReadFile(*file, kMaxPictureBytes);
    }
    if (png) {
      res.set_content(std::move(*png), "image/png");
    } else {
      res.status = 404;
      res.set_content("no such picture\n", "text/plain; charset=utf-8");
    }
  });

  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      const char* what = res.status == 404 ? "not found" : res.status == 414 ? "request line too long" : "refused";
      res.set_content(std::string(what) + " (HTTP " + std::to_string(res.status) + ")\n", "text/plain; charset=utf-8");
    }
  });

  http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    const bool leaderboard = req.path == "/multiplayer/multiLeaderboard.php";
    auto param = [&](const char* key) -> std::string_view {
      const auto it = req.params.find(key);
      return leaderboard && it != req.params.end() ? std::string_view(it->second) : std::string_view();
    };
    log_.Write({req.remote_addr, req.method, req.path, param("action"), param("game"), res.status, res.body.size(),
                tlsNote});
    tlsNote.clear();
  });
}

int ServicesServer::Bind() {
  int port = config_.port;
  if (port == 0) {
    port = http_->bind_to_any_port(config_.host);
    if (port < 0) port = 0;
  } else if (!http_->bind_to_port(config_.host, port)) {
    port = 0;
  }
  if (port <= 0) {
    throw std::runtime_error("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
  }
  if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);  // a second listen() only resizes the queue
  return port;
}

void ServicesServer::Run() {
  runEntered_ = true;
  if (!stopRequested_) http_->listen_after_bind();
  runLeft_ = true;
}

void ServicesServer::Stop() {
  stopRequested_ = true;
  if (!runEntered_) return;  // Run() will see the request and return at once
  // Run() may be between its check and the start of the accept loop; stop once the loop runs.
  while (!runLeft_) {
    if (http_->is_running()) {
      http_->stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace services
