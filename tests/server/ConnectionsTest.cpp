// Many connections at once, and the timeouts that free those a client no longer uses.
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "ServicesFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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
    ASSERT_GE(files.rlim_cur, 2 * kConnections + 100) << "too few file descriptors allowed";
  }
  static constexpr rlim_t kConnections = 1000;
};

// 1,000 clients each open a connection, keep it open and ask on it: every one is answered by a
// server of 4 threads, the first connections staying open while the later ones are served.
TEST_F(Connections, AThousandOpenConnectionsAreEachAnswered) {
  config.threads = 4;
  Start();
  ASSERT_EQ(Call("set_score", {{"name", "Ann"}, {"count", "42"}}).body, "0");
  std::vector<int> fds;
  for (rlim_t i = 0; i < kConnections; ++i) {
    const int fd = Connect(port);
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
  const int idle = Connect(port);
  const int slow = Connect(port);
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
