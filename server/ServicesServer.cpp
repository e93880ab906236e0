#include "server/ServicesServer.h"
#include "server/QueryString.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;
constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;
constexpr std::size_t kMaxBodyBytes = 4096;           // requests are GETs; a body is never needed
constexpr std::size_t kMaxRequestLineBytes = 8192;    // longer: 414
constexpr std::size_t kMaxHeaderBytes = 16384;        // request line and header fields together
constexpr std::size_t kMaxHeaderFields = 100;         // more: 431, however short they are
constexpr std::size_t kMaxPromoNameChars = 64;
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr std::string_view kLeaderboardPath = "/multiplayer/multiLeaderboard.php";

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

// "/promo/<name>.png" with 1 to 64 letters, digits, "-" and "_" (no "/" or "." can leave the folder).
std::optional<std::string> PromoName(std::string_view path) {
  constexpr std::string_view prefix = "/promo/", suffix = ".png";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  const std::string_view name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  if (path.size() < prefix.size() + suffix.size() || name.empty() || name.size() > kMaxPromoNameChars) return std::nullopt;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
  }
  return std::string(name);
}

struct Answer {
  int status = 200;
  std::string body;
  const char* type = kText;
  std::string note;
};

std::string Refusal(int status) {
  const char* what = status == 404   ? "not found"
                     : status == 414 ? "request line too long"
                     : status == 431 ? "request header fields too large"
                                     : "refused";
  return std::string(what) + " (HTTP " + std::to_string(status) + ")\n";
}

}  // namespace

struct ServicesServer::Impl {
  Impl(LeaderboardStore& store, ServicesConfig c, RequestLog& log)
      : config(std::move(c)), protocol(store), log(log), acceptor(io), retry(io) {}

  Answer Route(std::string_view path, const std::multimap<std::string, std::string>& query) const;
  void Accept();
  void Finished();
  // Idle connections, longest idle first; past the cap the first is closed.
  void EnterIdle(const std::shared_ptr<Connection>& connection);
  void LeaveIdle(Connection& connection);

  ServicesConfig config;
  LeaderboardProtocol protocol;
  RequestLog& log;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> running{false};
  std::atomic<int> answering{0};  // requests taken in and not yet answered
  std::mutex idleMutex;
  std::list<std::weak_ptr<Connection>> idle;
};

Answer ServicesServer::Impl::Route(std::string_view path, const std::multimap<std::string, std::string>& query) const {
  if (path == kLeaderboardPath) {
    Reply reply = protocol.Answer(query);
    return {reply.status, std::move(reply.body), kText, std::move(reply.note)};
  }
  if (path == "/ads/settings") {
    if (auto xml = ReadFile(config.adsSettingsFile, kMaxSettingsBytes)) {
      return {200, std::move(*xml), "application/xml; charset=utf-8", {}};
    }
    return {404, "no ads settings\n", kText, "ads settings file missing, unreadable or too large"};
  }
  if (auto name = PromoName(path)) {
    const std::filesystem::path dir(config.promoDir);
    if (!config.promoDir.empty()) {
      if (auto file = Inside(dir, dir / (*name + ".png"))) {
        if (auto png = ReadFile(*file, kMaxPictureBytes)) return {200, std::move(*png), "image/png", {}};
      }
    }
    return {404, "no such picture\n", kText, {}};
  }
  return {404, Refusal(404), kText, {}};
}

// One client connection: reads a request, answers it, and again while the client keeps it alive.
class ServicesServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    beast::error_code ec;
    const auto remote = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = remote.address().to_string();
    stream_.socket().set_option(tcp::no_delay(true), ec);
  }

  void Start() { WaitForRequest(); }

 private:
  // The idle timeout runs until the first byte of the next request; the read timeout from there.
  void WaitForRequest() {
    if (server_.stopRequested) return Close();
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxBodyBytes);
    if (buffer_.size() > 0) return ReadRequest();  // the client sent it already (pipelining)
    stream_.expires_after(server_.config.idleTimeout);
    waitingIdle_ = true;
    server_.EnterIdle(shared_from_this());
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->waitingIdle_ = false;
                              self->server_.LeaveIdle(*self);
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadRequest();
                            });
  }

  // The head first, to count its fields before any body is read.
  void ReadRequest() {
    stream_.expires_after(server_.config.readTimeout);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->OnRequest(ec);
      const auto& fields = self->parser_->get();
      if (static_cast<std::size_t>(std::distance(fields.begin(), fields.end())) > kMaxHeaderFields) {
        ++self->server_.answering;
        return self->Send({431, Refusal(431), kText, {}}, {}, {}, false, false);
      }
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code ec2, std::size_t) { self->OnRequest(ec2); });
    });
  }

  void OnRequest(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset || ec == asio::error::eof) {
      return Close();
    }
    ++server_.answering;
    if (ec) {
      // Refused before it was complete: the connection is not worth keeping.
      const int status = ec == http::error::body_limit     ? 413
                         : ec != http::error::header_limit ? 400
                         : RequestLineTooLong()            ? 414
                                                           : 431;
      return Send({status, Refusal(status), kText, {}}, {}, {}, false, false);
    }
    const auto& req = parser_->get();
    const std::string_view target(req.target().data(), req.target().size());
    const std::size_t q = target.find('?');
    const std::string path = DecodePercent(target.substr(0, q), false);
    // Only the leaderboard reads its query; the other routes ignore theirs.
    const bool leaderboard = path == kLeaderboardPath;
    const auto params = leaderboard && q != std::string_view::npos ? ParseQuery(target.substr(q + 1))
                                                                   : std::multimap<std::string, std::string>();
    const bool head = req.method() == http::verb::head;
    const std::string method(req.method_string());
    Answer answer;
    if (method.size() + 1 + target.size() + 9 > kMaxRequestLineBytes) {  // "GET /... HTTP/1.1"
      answer = {414, Refusal(414), kText, {}};
    } else if (req.method() == http::verb::get || head) {
      try {
        answer = server_.Route(path, params);
      } catch (const std::exception& e) {
        // Nothing a request does may take the server down with it.
        answer = {500, "internal error\n", kText, e.what()};
      }
    } else if (req.method() == http::verb::unknown) {
      answer = {400, Refusal(400), kText, {}};
    } else {
      answer = {404, Refusal(404), kText, {}};
    }
    std::string action, game;
    if (auto it = params.find("action"); it != params.end()) action = it->second;
    if (auto it = params.find("game"); it != params.end()) game = it->second;
    method_ = method;
    path_ = path;
    Send(std::move(answer), std::move(action), std::move(game), req.keep_alive(), head);
  }

  // Whether the first line of what arrived (the request line) is over the limit.
  bool RequestLineTooLong() const {
    const auto data = buffer_.cdata();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    const std::size_t end = text.find("\r\n");
    return (end == std::string_view::npos ? text.size() : end) > kMaxRequestLineBytes;
  }

  void Send(Answer answer, std::string action, std::string game, bool keepAlive, bool head) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), 11);
    res->set(http::field::content_type, answer.type);
    res->keep_alive(keepAlive);
    const std::size_t bytes = answer.body.size();
    if (head) {
      res->content_length(bytes);
    } else {
      res->body() = std::move(answer.body);
      res->prepare_payload();
    }
    stream_.expires_after(server_.config.readTimeout);
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, bytes, keepAlive, note = std::move(answer.note),
                       action = std::move(action), game = std::move(game)](beast::error_code ec, std::size_t) {
                        // The line is written once the answer has gone out.
                        self->server_.log.Write(
                            {self->peer_, self->method_, self->path_, action, game, static_cast<int>(res->result_int()), bytes, note});
                        self->server_.Finished();
                        if (ec || !keepAlive) return self->Close();
                        self->method_.clear();
                        self->path_.clear();
                        self->WaitForRequest();
                      });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  friend struct Impl;
  Impl& server_;
  beast::tcp_stream stream_;
  bool waitingIdle_ = false;  // on its strand: waiting for the first byte of a request
  // Guarded by the server's idleMutex: where it stands in the idle list, if there.
  std::list<std::weak_ptr<Connection>>::iterator idleAt_;
  bool listed_ = false;
  beast::flat_buffer buffer_{kMaxHeaderBytes + kMaxBodyBytes};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string peer_, method_, path_;
};

void ServicesServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      std::make_shared<Connection>(*this, std::move(socket))->Start();
      return Accept();
    }
    // Out of descriptors, say: try again shortly rather than spin.
    retry.expires_after(std::chrono::milliseconds(20));
    retry.async_wait([this](beast::error_code) { Accept(); });
  });
}

void ServicesServer::Impl::Finished() { --answering; }

void ServicesServer::Impl::EnterIdle(const std::shared_ptr<Connection>& connection) {
  std::shared_ptr<Connection> victim;
  {
    const std::lock_guard lock(idleMutex);
    connection->idleAt_ = idle.insert(idle.end(), connection);
    connection->listed_ = true;
    while (idle.size() > config.maxIdleConnections && !victim) {
      victim = idle.front().lock();
      if (victim) victim->listed_ = false;
      idle.pop_front();
    }
  }
  // On its own strand; a request that began meanwhile is left alone.
  if (victim) {
    asio::post(victim->stream_.get_executor(), [victim] {
      if (victim->waitingIdle_) victim->Close();
    });
  }
}

void ServicesServer::Impl::LeaveIdle(Connection& connection) {
  const std::lock_guard lock(idleMutex);
  if (!connection.listed_) return;
  idle.erase(connection.idleAt_);
  connection.listed_ = false;
}

ServicesServer::ServicesServer(LeaderboardStore& store, ServicesConfig config, RequestLog& log)
    : impl_(std::make_unique<Impl>(store, std::move(config), log)) {}

ServicesServer::~ServicesServer() {
  Stop();
}

int ServicesServer::Bind() {
  Impl& s = *impl_;
  const auto fail = [&](const std::string& why) {
    return std::runtime_error("cannot listen on " + s.config.host + ":" + std::to_string(s.config.port) + ": " + why);
  };
  beast::error_code ec;
  const auto address = asio::ip::make_address(s.config.host, ec);
  if (ec) throw fail("not an IP address");
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(s.config.port));
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec && s.config.reusePort) {
    const int yes = 1;
    if (::setsockopt(s.acceptor.native_handle(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0) {
      throw fail("SO_REUSEPORT refused");
    }
  }
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw fail(ec.message());
  return s.acceptor.local_endpoint().port();
}

void ServicesServer::Run() {
  Impl& s = *impl_;
  if (s.stopRequested) return;
  s.Accept();
  s.running = true;
  std::vector<std::thread> helpers;
  for (int i = 1; i < std::max(1, s.config.threads); ++i) helpers.emplace_back([&s] { s.io.run(); });
  s.io.run();
  for (auto& t : helpers) t.join();
  s.running = false;
}

void ServicesServer::Stop() {
  Impl& s = *impl_;
  if (s.stopRequested.exchange(true)) return;
  asio::post(s.io, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
  // Requests being answered finish (bounded by the write timeout), then every connection goes.
  const auto deadline = std::chrono::steady_clock::now() + s.config.readTimeout;
  while (s.answering > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  s.io.stop();
}

}  // namespace services
