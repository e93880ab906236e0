#include "server/ServicesServer.h"
#include "server/QueryString.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
// GCC 12 sees a boost::optional in Beast's parser as maybe uninitialized once the parser is inlined
// into ours (a false alarm of the sanitizer builds).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http.hpp>
#pragma GCC diagnostic pop
#include <boost/intrusive/list.hpp>

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <map>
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

using Clock = std::chrono::steady_clock;
namespace bi = boost::intrusive;
struct AllTag;
struct IdleTag;
using AllHook = bi::list_base_hook<bi::tag<AllTag>>;
using IdleHook = bi::list_base_hook<bi::tag<IdleTag>>;

// The head and body of one answer, appended to what the connection is about to send.
void AppendAnswer(std::string& out, const Answer& answer, bool keepAlive, bool head) {
  out += "HTTP/1.1 ";
  out += std::to_string(answer.status);
  out += ' ';
  const auto reason = http::obsolete_reason(static_cast<http::status>(answer.status));
  out.append(reason.data(), reason.size());
  out += "\r\nContent-Type: ";
  out += answer.type;
  out += "\r\nContent-Length: ";
  out += std::to_string(answer.body.size());
  out += keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
  if (!head) out += answer.body;
}

// What every thread reads: the settings and the routes.
struct Shared {
  Shared(LeaderboardStore& store, ServicesConfig c, RequestLog& log)
      : store(store), config(std::move(c)), protocol(store), log(log) {}
  // The routes other than the leaderboard's.
  Answer Route(std::string_view path) const;

  LeaderboardStore& store;
  const ServicesConfig config;
  const LeaderboardProtocol protocol;
  RequestLog& log;
  std::atomic<bool> stopRequested{false};
};

struct Worker;

// What answering a request needs of it once the parser has moved on to the next one.
struct Asked {
  bool keepAlive = true;
  bool head = false;
  // For the log line only.
  std::string method, path, action, game;
};

// A request waits this long for its store at most beyond the read timeout: the store bounds each
// statement by 5 s, and a random pick takes two.
constexpr auto kStoreWait = std::chrono::seconds(10);
// Connections taken from the listen queue at most per wake of the accepting loop.
constexpr int kAcceptBurst = 256;

// One client connection: reads requests, answers them in order, and again while the client keeps
// it alive. It lives on one worker's thread, so nothing it touches needs a lock.
class Connection : public std::enable_shared_from_this<Connection>, public AllHook, public IdleHook {
 public:
  Connection(Worker& worker, tcp::socket socket);
  ~Connection();
  void Start() { WaitForRequest(); }
  // Closes the connection once its deadline has passed.
  void Expire(Clock::time_point now);
  void Close();

 private:
  void NewParser();
  // The idle timeout runs until the first byte of the next request; the read timeout from there.
  void WaitForRequest();
  void Read();
  void OnRead(beast::error_code ec, std::size_t n);
  // Feeds what arrived to the parser and answers every complete request in it; then sends the
  // answers, or reads on when none is complete.
  void Parse();
  void Respond();
  void Finish(const Asked& asked, const Answer& answer);
  void Refuse(int status);
  void Write();
  bool RequestLineTooLong() const;
  void EnterIdle();
  void LeaveIdle();

  Worker& worker_;
  const Shared& shared_;
  tcp::socket socket_;
  std::string peer_;
  Clock::time_point deadline_;
  bool waitingIdle_ = false;  // no byte of a next request yet
  bool idleListed_ = false;
  bool begun_ = false;        // the parser holds part of a request
  bool fieldsCounted_ = false;
  bool closing_ = false;      // the answers being written are the last
  bool awaiting_ = false;     // a request waits for its answer from the store
  bool inAnswer_ = false;     // within the call that asks the store for it
  beast::flat_buffer in_{kMaxHeaderBytes + kMaxBodyBytes};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string out_;       // answers not yet sent
  std::string logLines_;  // their log lines, written once they are sent
  int answers_ = 0;       // answers in out_
};

using AllList = bi::list<Connection, bi::base_hook<AllHook>, bi::constant_time_size<false>>;
using IdleList = bi::list<Connection, bi::base_hook<IdleHook>, bi::constant_time_size<true>>;

// A thread with its own event loop and the connections it serves. Deadlines are checked by one
// sweep of its connections a few times per timeout rather than by a timer per read and write.
struct Worker {
  Worker(Shared& shared, std::size_t maxIdle, Clock::duration sweepEvery)
      : shared(shared), maxIdle(maxIdle), sweepEvery(sweepEvery) {}

  void Sweep();
  // Lines of answered requests go out in one write per round of the loop, not one per request.
  void Log(const std::string& lines);
  void FlushLog();

  Shared& shared;
  const std::size_t maxIdle;  // this thread's share of the cap on connections waiting for a request
  const Clock::duration sweepEvery;
  std::atomic<int> answering{0};  // requests taken in and not yet answered
  // Declared before the loop, which may still hold connections when it goes: they unlink themselves.
  AllList all;
  IdleList idle;  // longest idle first
  std::string logLines;
  bool flushPosted = false;
  asio::io_context io{1};
  asio::steady_timer sweep{io};
  // The store's reads that answer later on this loop (none for a store whose answers never wait).
  // Goes first, with the requests it still holds.
  std::unique_ptr<PendingReads> reads;
};

void Worker::Sweep() {
  const Clock::time_point now = Clock::now();
  for (auto it = all.begin(); it != all.end();) (it++)->Expire(now);  // a closed one stays listed until it ends
  sweep.expires_after(sweepEvery);
  sweep.async_wait([this](beast::error_code ec) {
    if (!ec) Sweep();
  });
}

void Worker::Log(const std::string& lines) {
  if (lines.empty()) return;
  logLines += lines;
  if (logLines.size() >= 64 * 1024) return FlushLog();
  if (flushPosted) return;
  flushPosted = true;
  // Runs once the handlers ready now have run, so a busy loop writes many lines at once.
  asio::post(io, [this] { FlushLog(); });
}

void Worker::FlushLog() {
  flushPosted = false;
  shared.log.WriteLines(logLines);
  logLines.clear();
}

Connection::Connection(Worker& worker, tcp::socket socket)
    : worker_(worker), shared_(worker.shared), socket_(std::move(socket)) {
  beast::error_code ec;
  const auto remote = socket_.remote_endpoint(ec);
  if (!ec) peer_ = remote.address().to_string();
  socket_.set_option(tcp::no_delay(true), ec);
  worker_.all.push_back(*this);
  NewParser();
}

Connection::~Connection() {
  LeaveIdle();
  worker_.all.erase(AllList::s_iterator_to(*this));
}

void Connection::NewParser() {
  parser_.emplace();
  parser_->header_limit(kMaxHeaderBytes);
  parser_->body_limit(kMaxBodyBytes);
  parser_->eager(true);
  begun_ = false;
  fieldsCounted_ = false;
}

void Connection::WaitForRequest() {
  if (shared_.stopRequested) return Close();
  if (begun_ || in_.size() > 0) {  // the client sent more already (pipelining)
    deadline_ = Clock::now() + shared_.config.readTimeout;
    return in_.size() > 0 ? Parse() : Read();
  }
  deadline_ = Clock::now() + shared_.config.idleTimeout;
  waitingIdle_ = true;
  EnterIdle();
  Read();
}

void Connection::Read() {
  const std::size_t room = std::min<std::size_t>(4096, in_.max_size() - in_.size());
  socket_.async_read_some(in_.prepare(room),
                          [self = shared_from_this()](beast::error_code ec, std::size_t n) { self->OnRead(ec, n); });
}

void Connection::OnRead(beast::error_code ec, std::size_t n) {
  // Closed, reset or timed out, or the client stopped in the middle of a request: nothing to answer.
  if (ec) return Close();
  in_.commit(n);
  if (waitingIdle_) {
    waitingIdle_ = false;
    LeaveIdle();
    deadline_ = Clock::now() + shared_.config.readTimeout;
  }
  Parse();
}

void Connection::Parse() {
  while (in_.size() > 0 && !closing_ && !awaiting_) {
    beast::error_code ec;
    const std::size_t used = parser_->put(in_.data(), ec);
    in_.consume(used);
    begun_ = begun_ || used > 0;
    if (ec == http::error::need_more || (!ec && used == 0 && !parser_->is_done())) break;
    if (ec) {
      const int status = ec == http::error::body_limit     ? 413
                         : ec != http::error::header_limit ? 400
                         : RequestLineTooLong()            ? 414
                                                           : 431;
      Refuse(status);
      break;
    }
    if (parser_->is_header_done() && !fieldsCounted_) {
      fieldsCounted_ = true;
      const auto& fields = parser_->get();
      if (static_cast<std::size_t>(std::distance(fields.begin(), fields.end())) > kMaxHeaderFields) {
        Refuse(431);
        break;
      }
    }
    if (parser_->is_done()) {
      Respond();
      NewParser();
    }
  }
  // Answers go out in order: the ones before a request that waits for the store go with its own.
  if (awaiting_) return;
  if (answers_ > 0) return Write();
  if (in_.size() >= in_.max_size()) {  // the parser's limits come first; a full buffer is refused all the same
    Refuse(431);
    return Write();
  }
  Read();
}

void Connection::Refuse(int status) {
  // Refused before it was complete: the connection is not worth keeping.
  ++worker_.answering;
  ++answers_;
  closing_ = true;
  const std::string body = Refusal(status);
  AppendAnswer(out_, {status, body, kText, {}}, false, false);
  if (shared_.log.enabled()) RequestLog::Append(logLines_, {peer_, {}, {}, {}, {}, status, body.size(), {}});
}

void Connection::Respond() {
  ++worker_.answering;
  ++answers_;
  const auto& req = parser_->get();
  const std::string_view target(req.target().data(), req.target().size());
  const std::size_t q = target.find('?');
  // Paths are rarely encoded: decoding only when they are saves a copy per request.
  std::string decoded;
  std::string_view path = target.substr(0, q);
  if (path.find('%') != std::string_view::npos) path = decoded = DecodePercent(path, false);
  // Only the leaderboard reads its query; the other routes ignore theirs.
  const bool leaderboard = path == kLeaderboardPath;
  const auto params = leaderboard && q != std::string_view::npos ? ParseQuery(target.substr(q + 1))
                                                                 : std::multimap<std::string, std::string>();
  const std::string_view method(req.method_string().data(), req.method_string().size());
  Asked asked;
  asked.keepAlive = req.keep_alive();
  asked.head = req.method() == http::verb::head;
  if (shared_.log.enabled()) {
    asked.method = method;
    asked.path = path;
    if (auto it = params.find("action"); it != params.end()) asked.action = it->second;
    if (auto it = params.find("game"); it != params.end()) asked.game = it->second;
  }
  if (method.size() + 1 + target.size() + 9 > kMaxRequestLineBytes) {  // "GET /... HTTP/1.1"
    return Finish(asked, {414, Refusal(414), kText, {}});
  }
  if (req.method() == http::verb::unknown) return Finish(asked, {400, Refusal(400), kText, {}});
  if (req.method() != http::verb::get && !asked.head) return Finish(asked, {404, Refusal(404), kText, {}});
  if (!leaderboard) {
    Answer answer;
    try {
      answer = shared_.Route(path);
    } catch (const std::exception& e) {
      // Nothing a request does may take the server down with it.
      answer = {500, "internal error\n", kText, e.what()};
    }
    return Finish(asked, answer);
  }
  // Over a store whose reads wait for a database, the answer comes later on this loop; the
  // requests that follow on this connection wait for it, the other connections do not.
  awaiting_ = true;
  inAnswer_ = true;
  deadline_ = Clock::now() + shared_.config.readTimeout + kStoreWait;
  try {
    shared_.protocol.Answer(params, worker_.reads.get(), [self = shared_from_this(), asked](Reply reply) {
      self->awaiting_ = false;
      self->Finish(asked, {reply.status, std::move(reply.body), kText, std::move(reply.note)});
      if (!self->inAnswer_) self->Parse();
    });
  } catch (const std::exception& e) {
    if (awaiting_) {  // failed before it could ask (out of memory)
      awaiting_ = false;
      Finish(asked, {500, "internal error\n", kText, e.what()});
    }
  }
  inAnswer_ = false;
}

void Connection::Finish(const Asked& asked, const Answer& answer) {
  closing_ = closing_ || !asked.keepAlive;
  AppendAnswer(out_, answer, asked.keepAlive, asked.head);
  if (shared_.log.enabled()) {
    RequestLog::Append(logLines_, {peer_, asked.method, asked.path, asked.action, asked.game, answer.status,
                                   answer.body.size(), answer.note});
  }
}

// Whether the first line of what arrived (the request line) is over the limit.
bool Connection::RequestLineTooLong() const {
  const auto data = in_.cdata();
  const std::string_view text(static_cast<const char*>(data.data()), data.size());
  const std::size_t end = text.find("\r\n");
  return (end == std::string_view::npos ? text.size() : end) > kMaxRequestLineBytes;
}

void Connection::Write() {
  deadline_ = Clock::now() + shared_.config.readTimeout;
  asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    // The lines are written once the answers have gone out.
    self->worker_.Log(self->logLines_);
    self->logLines_.clear();
    self->worker_.answering -= self->answers_;
    self->answers_ = 0;
    self->out_.clear();
    if (ec || self->closing_) return self->Close();
    self->WaitForRequest();
  });
}

void Connection::Expire(Clock::time_point now) {
  if (now >= deadline_) Close();
}

void Connection::Close() {
  LeaveIdle();
  if (!socket_.is_open()) return;
  beast::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  socket_.close(ec);
}

void Connection::EnterIdle() {
  worker_.idle.push_back(*this);
  idleListed_ = true;
  // Past the cap the connection idle longest goes, so that idle clients cannot use up the
  // descriptors a real client needs.
  if (worker_.idle.size() > worker_.maxIdle) worker_.idle.front().Close();
}

void Connection::LeaveIdle() {
  if (!idleListed_) return;
  worker_.idle.erase(IdleList::s_iterator_to(*this));
  idleListed_ = false;
}

Answer Shared::Route(std::string_view path) const {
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

std::vector<std::unique_ptr<Worker>> MakeWorkers(Shared& shared) {
  const auto& c = shared.config;
  const auto n = static_cast<std::size_t>(std::max(1, c.threads));
  const std::size_t maxIdle = std::max<std::size_t>(1, (c.maxIdleConnections + n - 1) / n);
  // A connection outlives its deadline by at most an eighth of the shorter timeout.
  const auto every = std::clamp<Clock::duration>(std::min(c.idleTimeout, c.readTimeout) / 8, std::chrono::milliseconds(5),
                                                 std::chrono::milliseconds(250));
  std::vector<std::unique_ptr<Worker>> workers;
  for (std::size_t i = 0; i < n; ++i) {
    workers.push_back(std::make_unique<Worker>(shared, maxIdle, every));
    workers.back()->reads = shared.store.OpenPendingReads(workers.back()->io);
  }
  return workers;
}

}  // namespace

struct ServicesServer::Impl {
  Impl(LeaderboardStore& store, ServicesConfig c, RequestLog& log)
      : shared(store, std::move(c), log), workers(MakeWorkers(shared)), acceptor(workers.front()->io), retry(workers.front()->io) {}

  void Accept();
  void Hand(Worker& target, tcp::socket socket);
  int Answering() const {
    int n = 0;
    for (const auto& w : workers) n += w->answering;
    return n;
  }

  Shared shared;
  std::vector<std::unique_ptr<Worker>> workers;  // the first one also accepts
  std::size_t nextWorker = 0;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
};

// New connections go to the workers in turn. The accepting loop also serves connections of its
// own, so a crowd connecting at once is taken in as a whole rather than one connection per round
// of that loop: at a thousand clients, one per round kept the last of them waiting a second or more.
void ServicesServer::Impl::Accept() {
  Worker& target = *workers[nextWorker % workers.size()];
  acceptor.async_accept(target.io, [this, &target](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      ++nextWorker;
      Hand(target, std::move(socket));
      for (int i = 1; i < kAcceptBurst; ++i) {
        Worker& next = *workers[nextWorker % workers.size()];
        tcp::socket more = acceptor.accept(next.io, ec);  // the acceptor does not block
        if (ec) break;
        ++nextWorker;
        Hand(next, std::move(more));
      }
      // The queue is empty, or a client left before it was taken in: the rest are not held up.
      if (!ec || ec == asio::error::would_block || ec == asio::error::try_again ||
          ec == asio::error::connection_aborted) {
        return Accept();
      }
    }
    // Out of descriptors, say: try again shortly rather than spin.
    retry.expires_after(std::chrono::milliseconds(20));
    retry.async_wait([this](beast::error_code) { Accept(); });
  });
}

void ServicesServer::Impl::Hand(Worker& target, tcp::socket socket) {
  asio::post(target.io, [&target, socket = std::move(socket)]() mutable {
    std::make_shared<Connection>(target, std::move(socket))->Start();
  });
}

ServicesServer::ServicesServer(LeaderboardStore& store, ServicesConfig config, RequestLog& log)
    : impl_(std::make_unique<Impl>(store, std::move(config), log)) {}

ServicesServer::~ServicesServer() {
  Stop();
}

int ServicesServer::Bind() {
  Impl& s = *impl_;
  const ServicesConfig& config = s.shared.config;
  const auto fail = [&](const std::string& why) {
    return std::runtime_error("cannot listen on " + config.host + ":" + std::to_string(config.port) + ": " + why);
  };
  beast::error_code ec;
  const auto address = asio::ip::make_address(config.host, ec);
  if (ec) throw fail("not an IP address");
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(config.port));
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec && config.reusePort) {
    const int yes = 1;
    if (::setsockopt(s.acceptor.native_handle(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0) {
      throw fail("SO_REUSEPORT refused");
    }
  }
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) s.acceptor.non_blocking(true, ec);
  if (ec) throw fail(ec.message());
  return s.acceptor.local_endpoint().port();
}

void ServicesServer::Run() {
  Impl& s = *impl_;
  if (s.shared.stopRequested) return;
  s.Accept();
  for (auto& w : s.workers) w->Sweep();
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < s.workers.size(); ++i) helpers.emplace_back([w = s.workers[i].get()] { w->io.run(); });
  s.workers.front()->io.run();
  for (auto& t : helpers) t.join();
  for (auto& w : s.workers) w->FlushLog();
}

void ServicesServer::Stop() {
  Impl& s = *impl_;
  if (s.shared.stopRequested.exchange(true)) return;
  asio::post(s.workers.front()->io, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
  // Requests being answered finish (bounded by the write timeout), then every connection goes.
  const auto deadline = std::chrono::steady_clock::now() + s.shared.config.readTimeout;
  while (s.Answering() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& w : s.workers) w->io.stop();
}

}  // namespace services
