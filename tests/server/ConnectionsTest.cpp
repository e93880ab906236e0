// Many connections at once, and the timeouts that free those a client no longer uses.
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>

#include "Loopback.h"
#include "ServicesFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

bool SendAll(int fd, const std::string& data) {
  return ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
}

// Waits until the server closes `fd`, up to `limit`; answers whether it did.
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  char buf[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
  }
  return false;
}

// Everything the server sends until it closes the connection, or until `limit`.
std::string ReadToClose(int fd, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string out;
  char buf[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// How many of `fds` the server has closed by now.
std::size_t CountClosed(const std::vector<int>& fds) {
  std::vector<pollfd> polls;
  for (const int fd : fds) polls.push_back({fd, POLLIN, 0});
  ::poll(polls.data(), polls.size(), 0);
  std::size_t closed = 0;
  char buf[4096];
  for (const auto& p : polls) {
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n;
    while ((n = ::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
    }
    if (n == 0 || (n < 0 && errno != EAGAIN)) ++closed;
  }
  return closed;
}

// Resident memory of this process (server included), in bytes.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

struct Flooded {
  std::size_t sent = 0;  // bytes the server took before it answered or closed
  std::string answer;
};

// Sends `head`, then `piece` up to `times` times, without ever blocking on a server that stopped
// reading; stops once the server answers or closes, and reads its answer to the end.
Flooded Flood(int fd, const std::string& head, const std::string& piece, std::size_t times) {
  Flooded f;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string pending = head;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (pending.empty()) {
      if (times == 0) break;
      pending = piece;
      --times;
    }
    pollfd p{fd, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) break;
    const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN) break;
    if (n > 0) {
      f.sent += static_cast<std::size_t>(n);
      pending.erase(0, static_cast<std::size_t>(n));
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f.answer = ReadToClose(fd, std::chrono::seconds(5));
  return f;
}

// The bodies of the answers in `text`, in order, each with its status line.
std::vector<std::pair<std::string, std::string>> Answers(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) break;
    const std::string_view head = text.substr(0, headEnd);
    const std::size_t at = head.find("Content-Length: ");
    if (at == std::string_view::npos) break;
    const std::size_t length = std::stoul(std::string(head.substr(at + 16)));
    out.emplace_back(std::string(head.substr(0, head.find("\r\n"))), std::string(text.substr(headEnd + 4, length)));
    text.remove_prefix(std::min(text.size(), headEnd + 4 + length));
  }
  return out;
}

class Connections : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // Client and server ends of every connection live in this process.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
    ASSERT_GE(files.rlim_cur, 2 * (kConnections + kSlow) + 100) << "too few file descriptors allowed";
  }
  static constexpr rlim_t kConnections = 1000;
  static constexpr rlim_t kSlow = 200;
};

// 1,000 clients each open a connection, keep it open and ask on it: every one is answered by a
// server of 4 threads, the first connections staying open while the later ones are served.
TEST_F(Connections, AThousandOpenConnectionsAreEachAnswered) {
  config.threads = 4;
  Start();
  ASSERT_EQ(Call("set_score", {{"name", "Ann"}, {"count", "42"}}).body, "0");
  std::vector<int> fds;
  for (rlim_t i = 0; i < kConnections; ++i) {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0) << "connection " << i;
    fds.push_back(fd);
  }
  const std::string request =
      "GET /multiplayer/multiLeaderboard.php?action=get_score&game=G&name=Ann HTTP/1.1\r\nHost: x\r\n\r\n";
  for (const int fd : fds) ASSERT_TRUE(SendAll(fd, request));

  std::vector<std::string> received(fds.size());
  std::size_t answered = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (answered < fds.size() && Clock::now() < deadline) {
    std::vector<pollfd> waiting;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!received[i].ends_with("\r\n\r\n42")) {
        waiting.push_back({fds[i], POLLIN, 0});
        which.push_back(i);
      }
    }
    if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
    for (std::size_t k = 0; k < waiting.size(); ++k) {
      if (!(waiting[k].revents & (POLLIN | POLLHUP))) continue;
      char buf[1024];
      const ssize_t n = ::recv(waiting[k].fd, buf, sizeof buf, 0);
      if (n <= 0) continue;
      std::string& r = received[which[k]];
      r.append(buf, static_cast<std::size_t>(n));
      if (r.ends_with("\r\n\r\n42")) ++answered;
    }
  }
  EXPECT_EQ(answered, fds.size());
  for (const auto& r : received) {
    if (!r.ends_with("42")) continue;
    EXPECT_TRUE(r.starts_with("HTTP/1.1 200")) << r.substr(0, 40);
  }
  // Every connection is still open and usable.
  for (const int fd : fds) ASSERT_TRUE(SendAll(fd, request));
  for (const int fd : fds) ::close(fd);
  EXPECT_EQ(Call("get_score", {{"name", "Ann"}}).body, "42");
}

// A connection left idle, and one whose request never ends, are closed after their timeouts,
// and hold nobody up meanwhile.
TEST_F(Connections, IdleAndUnfinishedRequestsAreCutOff) {
  config.threads = 1;
  config.idleTimeout = std::chrono::milliseconds(300);
  config.readTimeout = std::chrono::milliseconds(300);
  Start();
  const int idle = server_test::ConnectLoopback(port);
  const int slow = server_test::ConnectLoopback(port);
  ASSERT_GE(idle, 0);
  ASSERT_GE(slow, 0);
  ASSERT_TRUE(SendAll(slow, "GET /multiplayer/multiLeaderboard.php?action=top10&game=G HTTP/1.1\r\nHo"));
  EXPECT_EQ(Call("user", {{"name", "Ann"}}), (Answer{200, "Ann"}));
  // A client that keeps sending, too slowly, is cut off at the read timeout all the same.
  const auto started = Clock::now();
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SendAll(slow, "x");
  }
  EXPECT_TRUE(ClosedWithin(slow, std::chrono::seconds(3)));
  EXPECT_TRUE(ClosedWithin(idle, std::chrono::seconds(3)));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
  ::close(idle);
  ::close(slow);
  // The kept-alive client of the fixture was cut off too; a new request opens a new connection.
  EXPECT_EQ(Call("get_score", {{"name", "Ann"}}), (Answer{200, "0"}));
}

// A body or a head far over its limit is refused as soon as the limit is passed, chunked or not,
// and the connection closed: the server neither reads nor keeps the rest.
TEST_F(Connections, FloodsAreRefusedEarly) {
  Start();
  const std::string target = "/multiplayer/multiLeaderboard.php?action=top10&game=G";
  const long before = ResidentBytes();
  {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    const std::string chunk = "100000\r\n" + std::string(1 << 20, 'x') + "\r\n";  // 1 MiB each
    const Flooded f = Flood(fd, "POST " + target + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", chunk, 300);
    ::close(fd);
    EXPECT_TRUE(f.answer.starts_with("HTTP/1.1 413")) << f.answer.substr(0, 60);
    EXPECT_LT(f.sent, 32u << 20);  // what the kernel buffers took, not 300 MiB
  }
  {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "X-Filler: " + std::to_string(i) + "\r\n";  // 200 sends: 200,000 lines
    const Flooded f = Flood(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\n", lines, 200);
    ::close(fd);
    EXPECT_TRUE(f.answer.starts_with("HTTP/1.1 431")) << f.answer.substr(0, 60);
    EXPECT_LT(f.sent, 32u << 20);
  }
  {
    // Many short fields within the size limit are refused by their count.
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "a:\r\n";
    const Flooded f = Flood(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + lines + "\r\n", "", 0);
    ::close(fd);
    EXPECT_TRUE(f.answer.starts_with("HTTP/1.1 431")) << f.answer.substr(0, 60);
  }
  {
    // A GET with a body over the limit, sent whole.
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    const Flooded f = Flood(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'), "", 0);
    ::close(fd);
    EXPECT_TRUE(f.answer.starts_with("HTTP/1.1 413")) << f.answer.substr(0, 60);
  }
  // A wide margin: the floods were hundreds of megabytes.
  EXPECT_LT(ResidentBytes() - before, 64l << 20);
  EXPECT_EQ(Call("top10"), (Answer{200, ""}));
}

// Three requests sent at once on one connection are all answered, in order; a client that closes
// its sending side after its request still gets the answer.
void PipelinedAndHalfClosedClientsAreAnswered(int port) {
  const std::string lb = "GET /multiplayer/multiLeaderboard.php?game=G&action=";
  {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, lb + "set_score&name=Ann&count=7 HTTP/1.1\r\nHost: x\r\n\r\n" +  //
                                lb + "get_score&name=Ann HTTP/1.1\r\nHost: x\r\n\r\n" +       //
                                lb + "user&name=Bob HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const auto answers = Answers(ReadToClose(fd, std::chrono::seconds(5)));
    ::close(fd);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"HTTP/1.1 200 OK", "0"}, {"HTTP/1.1 200 OK", "7"}, {"HTTP/1.1 200 OK", "Bob"}};
    EXPECT_EQ(answers, expected);
  }
  for (int i = 0; i < 20; ++i) {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, lb + "get_score&name=Ann HTTP/1.1\r\nHost: x\r\n\r\n"));
    ::shutdown(fd, SHUT_WR);
    const auto answers = Answers(ReadToClose(fd, std::chrono::seconds(5)));
    ::close(fd);
    const std::vector<std::pair<std::string, std::string>> expected = {{"HTTP/1.1 200 OK", "7"}};
    EXPECT_EQ(answers, expected) << "client " << i;
  }
}

TEST_F(Connections, PipelinedAndHalfClosedClientsAreAnswered) {
  Start();
  PipelinedAndHalfClosedClientsAreAnswered(port);
}

// Over PostgreSQL the reads answer later, on the thread's loop, between writes answered at once.
class PostgresConnections : public ServicesFixture {
 protected:
  StoreKind Kind() const override { return StoreKind::kPostgres; }
};

TEST_F(PostgresConnections, PipelinedAndHalfClosedClientsAreAnswered) {
  Start();
  PipelinedAndHalfClosedClientsAreAnswered(port);
}

// Slow and idle connections by the hundred hold no real client up: the slow are cut off at the
// head deadline and, past the cap, the longest idle connections are closed to make room.
TEST_F(Connections, SlowAndIdleConnectionsDoNotStarveRealClients) {
  config.threads = 2;
  config.readTimeout = std::chrono::milliseconds(1500);
  config.maxIdleConnections = 300;
  Start();
  ASSERT_EQ(Call("set_score", {{"name", "Ann"}, {"count", "5"}}).body, "0");
  std::vector<int> slow, idle;
  for (rlim_t i = 0; i < kSlow; ++i) {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /multiplayer/multiLeaderboard.php?action=top10&game=G HTTP/1.1\r\nX-Slow: "));
    slow.push_back(fd);
  }
  for (rlim_t i = 0; i < kConnections; ++i) {
    const int fd = server_test::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  const auto started = Clock::now();
  httplib::Client real("127.0.0.1", port);
  real.set_connection_timeout(std::chrono::seconds(2));
  real.set_read_timeout(std::chrono::seconds(2));
  for (int i = 0; i < 20; ++i) {
    for (const int fd : slow) SendAll(fd, "x");  // trickling, never finishing
    auto res = real.Get("/multiplayer/multiLeaderboard.php?action=get_score&game=G&name=Ann");
    ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "5");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The slow ones are cut off at the head deadline although they keep sending.
  const auto waited = Clock::now() - started;
  if (waited < std::chrono::milliseconds(3000)) std::this_thread::sleep_for(std::chrono::milliseconds(3000) - waited);
  EXPECT_EQ(CountClosed(slow), slow.size());
  // Long before their idle timeout, all but the newest few hundred idle connections are gone.
  EXPECT_GE(CountClosed(idle), kConnections - 300);
  EXPECT_LT(Clock::now() - started, config.idleTimeout);
  for (const int fd : slow) ::close(fd);
  for (const int fd : idle) ::close(fd);
}

// Instances started with the flag listen on one port together; one without it is refused there.
TEST_F(Connections, InstancesWithReusePortShareOnePort) {
  config.reusePort = true;
  Start();
  services::ServicesConfig same = config;
  same.port = port;
  RunningServer second(*store, same, nullptr);
  EXPECT_EQ(second.port(), port);
  for (int i = 0; i < 20; ++i) {
    httplib::Client fresh("127.0.0.1", port);  // a new connection each time, to either instance
    auto res = fresh.Get("/multiplayer/multiLeaderboard.php?action=add_score&game=G&name=Ann&count=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  EXPECT_EQ(Call("get_score", {{"name", "Ann"}}).body, "20");
  same.reusePort = false;
  EXPECT_THROW(RunningServer third(*store, same, nullptr), std::runtime_error);
}

}  // namespace
