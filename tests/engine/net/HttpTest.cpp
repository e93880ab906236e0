/*
 * Runs the HTTP client against servers on the loopback address and checks the text, status and
 * error each request ends with. Get returns a request object at once, and the tests poll isDone on
 * it as a game loop would, or await it from a coroutine. One server answers normally on its own
 * thread; the other accepts connections and stays mute, or is closed to get a refusal. Each test
 * starts its own servers, so no port or state is shared between tests.
 */
#include "engine/net/Http.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/net/HttpWait.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

namespace {

using namespace std::chrono_literals;

// A real HTTP server on an ephemeral loopback port.
class TestServer {
 public:
  TestServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      // The accented letter takes two bytes in UTF-8, so these five characters make a body of 6
      // bytes.
      res.set_content("h\xC3\xA9llo", "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 4 MiB plus one byte, 4194305, which is the smallest body over the default limit of
      // 4194304.
      res.set_content(std::string((4u << 20) + 1, 'x'), "application/octet-stream");
    });
    // No Content-Length: the limit must hold while the data streams in.
    server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'y');
        // 80 chunks of 64 KiB make 5 MiB, so the limit is passed before the stream ends. A failed
        // write means the connection is gone, and returning false ends the provider.
        for (int i = 0; i < 80; ++i) {
          if (!sink.write(chunk.data(), chunk.size())) return false;
        }
        sink.done();
        return true;
      });
    });
    // n bytes, announced in Content-Length or (with stream=1) streamed without a length.
    server_.Get("/size", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t n = std::stoul(req.get_param_value("n"));
      if (req.get_param_value("stream") != "1") {
        res.set_content(std::string(n, 'z'), "application/octet-stream");
        return;
      }
      res.set_chunked_content_provider("application/octet-stream", [n](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(16 * 1024, 'z');
        for (std::size_t sent = 0; sent < n; sent += chunk.size()) {
          // The last chunk is trimmed so that exactly n bytes go out. For n = 65537 that is four
          // chunks of 16384 and then a single byte.
          if (!sink.write(chunk.data(), std::min(chunk.size(), n - sent))) return false;
        }
        sink.done();
        return true;
      });
    });
    server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>Sign in</body></html>", "text/html; charset=utf-8");
    });
    server_.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
      // The capitals and the charset parameter are deliberate: a request asking for text/plain has
      // to accept this header.
      res.set_content("42", "Text/Plain; charset=utf-8");
    });
    server_.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect(req.get_param_value("to"));
    });
    // One request per connection: idle keep-alive connections would hold its few threads.
    server_.set_keep_alive_max_count(1);
    // Binding happens here rather than on the thread, so port_ is set before anyone can call Url.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so it needs its own thread. The loop
    // below waits until it is running; otherwise a test could send its request, or stop the
    // server, too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TestServer() {
    // Stopping makes listen_after_bind return, which lets the join finish. Destroying a
    // std::thread that is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback socket that completes connections (the kernel's backlog) but never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero, so bind picks a free one and getsockname reads back which it was.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 8);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() { close(fd_); }
  int port() const { return port_; }
  // Closes the socket: connections to the port are then refused.
  void Close() {
    close(fd_);
    // The destructor closes fd_ again. With -1 that call merely fails, while the old number might
    // by then belong to another descriptor.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Polls as a frame loop would; answers the number of frames until the request was done.
int FramesUntilDone(engine::HttpRequest& req) {
  int frames = 0;
  // Bounds the wait so that a stuck request fails its test instead of hanging the run. The count
  // returned does not tell the two endings apart, so callers check isDone afterwards.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!req.isDone() && std::chrono::steady_clock::now() < deadline) {
    ++frames;
    std::this_thread::sleep_for(1ms);
  }
  return frames;
}

TEST(Http, GetAnswersTextAndBytes) {
  TestServer server;
  auto req = engine::Http::Get(server.Url("/hello"));
  FramesUntilDone(*req);
  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(req->error(), "");
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->text(), "h\xC3\xA9llo");
  ASSERT_EQ(req->bytes().size(), 6u);
  // Checks the first byte of the two-byte letter, which shows that bytes() holds the raw,
  // undecoded answer.
  EXPECT_EQ(req->bytes()[1], 0xC3);
  EXPECT_FLOAT_EQ(req->progress(), 1.0f);
}

TEST(Http, FailuresGiveTheirErrorText) {
  TestServer server;
  SilentServer closed;
  // The port was just in use by this process and is then given up, so a connection to it should be
  // refused.
  const int refusedPort = closed.port();
  closed.Close();
  // errorStart is compared as a prefix, since the message may go on with details. A status of 0
  // means that no answer came. An HTTP error keeps the body the server sent, while an answer over
  // the limit keeps its 200 but loses its text.
  struct Case {
    std::string url;
    std::string errorStart;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {server.Url("/fail"), "HTTP 500", 500, "broken"},
      {server.Url("/missing"), "HTTP 404", 404, ""},
      {server.Url("/big"), "answer larger than 4194304 bytes", 200, ""},
      {server.Url("/stream"), "answer larger than 4194304 bytes", 200, ""},
      {"http://127.0.0.1:" + std::to_string(refusedPort) + "/", "no connection", 0, ""},
      {"file:///etc/passwd", "unsupported address", 0, ""},
  };
  for (const auto& c : cases) {
    auto req = engine::Http::Get(c.url);
    FramesUntilDone(*req);
    ASSERT_TRUE(req->isDone()) << c.url;
    EXPECT_EQ(req->error().substr(0, c.errorStart.size()), c.errorStart) << c.url << ": " << req->error();
    EXPECT_EQ(req->responseCode(), c.status) << c.url;
    EXPECT_EQ(req->text(), c.body) << c.url;
  }
}

// Each client's limit holds to the byte, whether the server announces the length or not.
TEST(Http, AnAnswerOverItsLimitIsAnErrorNeverCutShort) {
  TestServer server;
  // Two limits, 65536 and 4194304, are each tried with and without an announced length. A body of
  // exactly the limit must arrive whole, and one byte more must give an error with no partial
  // text.
  for (const std::size_t limit : {std::size_t{64} << 10, std::size_t{4} << 20}) {
    for (const char* stream : {"0", "1"}) {
      for (const std::size_t n : {limit, limit + 1}) {
        engine::HttpOptions options;
        options.maxBytes = limit;
        auto req = engine::Http::Get(server.Url("/size?n=" + std::to_string(n) + "&stream=" + stream), options);
        FramesUntilDone(*req);
        ASSERT_TRUE(req->isDone());
        const std::string what = std::to_string(n) + " bytes, stream " + stream;
        if (n == limit) {
          EXPECT_EQ(req->error(), "") << what;
          EXPECT_EQ(req->text().size(), n) << what;
        } else {
          EXPECT_EQ(req->error(), "answer larger than " + std::to_string(limit) + " bytes") << what;
          EXPECT_EQ(req->text(), "") << what;
        }
      }
    }
  }
}

TEST(Http, AnAnswerOfAnotherMediaTypeIsAnErrorWhenOneIsAsked) {
  TestServer server;
  engine::HttpOptions plain;
  plain.mediaType = "text/plain";
  // Asking for text/plain matches the type without regard to case or parameters, as /plain shows.
  // On a mismatch the error quotes the full header and the body is withheld. Default options
  // accept whatever type comes.
  const std::tuple<std::string, engine::HttpOptions, std::string, std::string> cases[] = {
      {"/plain", plain, "", "42"},
      {"/page", plain, "unexpected answer type: text/html; charset=utf-8", ""},
      {"/page", {}, "", "<html><body>Sign in</body></html>"},
  };
  for (const auto& [path, options, error, body] : cases) {
    auto req = engine::Http::Get(server.Url(path), options);
    FramesUntilDone(*req);
    ASSERT_TRUE(req->isDone()) << path;
    EXPECT_EQ(req->error(), error) << path;
    EXPECT_EQ(req->text(), body) << path;
  }
}

// Redirects are followed to http(s) only: a server cannot send the client to a local file.
TEST(Http, RedirectsFollowOnlyHttp) {
  TestServer server;
  const std::pair<std::string, std::string> cases[] = {
      {server.Url("/hello"), ""},
      {"file:///etc/passwd", "unsupported address"},
      {"ftp://127.0.0.1:1/x", "unsupported address"},
      {"gopher://127.0.0.1:1/", "unsupported address"},
  };
  for (const auto& [to, errorStart] : cases) {
    // The target is escaped so that it travels as one query value; the server decodes it before
    // putting it in the redirect.
    auto req = engine::Http::Get(server.Url("/redirect?to=" + engine::Http::Escape(to)));
    FramesUntilDone(*req);
    ASSERT_TRUE(req->isDone()) << to;
    EXPECT_EQ(req->error().substr(0, errorStart.size()), errorStart) << to << ": " << req->error();
    if (errorStart.empty())
      EXPECT_EQ(req->text(), "h\xC3\xA9llo");
    else
      EXPECT_EQ(req->text(), "") << to;
  }
}

TEST(Http, ASilentServerTimesOutWithoutBlockingFrames) {
  SilentServer silent;
  engine::HttpOptions options;
  options.totalTimeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  auto req = engine::Http::Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/x", options);
  EXPECT_FALSE(req->isDone());  // Get hands the request over and returns
  const int frames = FramesUntilDone(*req);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(req->error().substr(0, 9), "timed out") << req->error();
  // Each count stands for a sleep of at least 1 ms, so a 300 ms wait gives far more than 10 even
  // on a slow machine. The time limits below are loose for the same reason.
  EXPECT_GT(frames, 10);  // frames kept running while it waited
  EXPECT_GE(elapsed, 250ms);
  EXPECT_LT(elapsed, 5s);
}

TEST(Http, ManyRequestsAtOnceAllFinish) {
  TestServer server;
  SilentServer silent;
  engine::HttpOptions slow;
  // Long enough for the twenty quick requests to finish first; the last check needs this one to be
  // still pending.
  slow.totalTimeout = 2s;
  // A hanging request must not hold back the others.
  auto hanging = engine::Http::Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", slow);
  std::vector<std::shared_ptr<engine::HttpRequest>> reqs;
  for (int i = 0; i < 20; ++i) reqs.push_back(engine::Http::Get(server.Url("/hello")));
  for (auto& r : reqs) {
    FramesUntilDone(*r);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "h\xC3\xA9llo");
  }
  EXPECT_FALSE(hanging->isDone());
}

struct Fetcher : engine::Component {
  std::string answer;
  // A value of -1 means not reached yet. The test loop runs until endFrame leaves it.
  int startFrame = -1;
  int endFrame = -1;
  // The url is taken by value so that the coroutine owns it: the string passed at the call is a
  // temporary that is gone once that statement ends.
  engine::Routine Fetch(std::string url) {
    startFrame = engine::Time::frameCount();
    auto req = engine::Http::Get(std::move(url));
    co_await engine::Wait(req);
    answer = req->error().empty() ? req->text() : req->error();
    endFrame = engine::Time::frameCount();
  }
};

TEST(Http, ARoutineAwaitsARequestWhileFramesGoOn) {
  TestServer server;
  engine::Engine engine;
  auto* f = engine::GameObject::Create("fetcher")->AddComponent<Fetcher>();
  engine.Frame(0.02f);
  f->StartCoroutine(f->Fetch(server.Url("/hello")));
  // The 0.02 s is simulated time, while the network needs real time, hence the sleep. The cap of
  // 5000 frames ends the loop if the routine never resumes.
  for (int i = 0; i < 5000 && f->endFrame < 0; ++i) {
    engine.Frame(0.02f);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(f->answer, "h\xC3\xA9llo");
  EXPECT_GT(f->endFrame, f->startFrame);  // resumed in a later frame, never inside the start
}

TEST(Http, EscapeEncodesEverythingButUnreservedCharacters) {
  // Escaping works byte by byte, so a two-byte letter gives two escapes. The string with a zero
  // byte is built with its length, because a plain literal would stop at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "Ann"},
      {"a b+c", "a%20b%2Bc"},
      {"x&game=y;1", "x%26game%3Dy%3B1"},
      {"-_.~", "-_.~"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(engine::Http::Escape(in), out) << in;
}

}  // namespace
