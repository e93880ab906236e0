/*
 * Puts a whole engine under a test's control: the test builds an AdsWorld, steps it with Run or
 * RunUntil, and then counts the log lines that its sink has gathered. The preference store, the
 * data folder, the scene manager and the log are reached through process-wide statics, so one
 * world must be gone before the next is built. ScriptedServer and ServicesProcess wait in their
 * constructors for the server to come up, so their Url can be used straight away. Fetch joins the
 * two sides: it starts a request and pumps frames of the world while the server answers.
 */
#pragma once
// Ads tests: a headless engine with input and the simulated ad network over a fresh data folder
// and store, the engine log captured (with the engine time of each line), and helpers to run the
// real services server and a small scripted HTTP server on loopback ports.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/platform/TempFolder.h"

extern char** environ;

constexpr float kFrame = 1.0f / 60;

// Loads in 1 s, fills with `fill`.
inline engine::ads::NetworkConfig Quick(float fill = 1) {
    engine::ads::NetworkConfig c;
    c.fill = fill;
    // Equal bounds leave no spread, so a test can name the moment an ad is ready: not yet after
    // two frames, but surely after 1.2 s.
    c.loadDelayMin = c.loadDelayMax = 1;
    c.seed = 7;
    return c;
}

struct AdsWorld {
    explicit AdsWorld(engine::ads::NetworkConfig config = Quick()) {
        engine::Log::SetStderr(getenv("ADS_LOG") != nullptr);
        engine::Platform::SetDataFolder(tmp.path());
        // The store is installed before the engine and the scenes exist, so whatever they start
        // finds this fresh one.
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
        engine = std::make_unique<engine::Engine>();
        input = std::make_unique<engine::Input>(*engine);
        engine->AddSystem(&events);
        network = std::make_unique<engine::ads::AdNetwork>(*engine, config);
        // The string view is copied because it need not outlive the call. Both vectors grow
        // together, so logTimes[i] is the engine time of log[i].
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) {
            log.emplace_back(m);
            logTimes.push_back(engine::Time::realtimeSinceStartup());
        });
        engine::SceneManager::Register("Boot", [](engine::Scene&) {});
        engine::SceneManager::Register("Menu", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("Boot");
        // This frame belongs to every test: engine time has already moved by a sixtieth of a
        // second when the test body begins.
        Run(kFrame);
    }
    ~AdsWorld() {
        // The order matters. The sink's lambda writes into this object's vectors, so it goes
        // first. The engine holds a pointer to the member `events`, and the network and input were
        // built on the engine, so all three are detached before it dies. The static store pointer
        // is cleared before the store is freed.
        engine::Log::RemoveSink(sink);
        engine->RemoveSystem(&events);
        network.reset();
        input.reset();
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::Log::SetStderr(true);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 1.2 s is 72 frames, where plain truncation
        // could give 71 if the float quotient fell just short. At least one frame runs, even for 0
        // s.
        const int frames = std::max(1, static_cast<int>(seconds / kFrame + 0.5f));
        for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
    }
    // Frames (with a little real waiting) until `done` holds or `seconds` of real time passed.
    bool RunUntil(const std::function<bool()>& done, double seconds = 15) {
        // The limit is real time because downloads and decodes take real time, while engine time
        // moves by a fixed sixtieth of a second per pass however long the pass takes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds runs no frame,
        // and one met on the last pass still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }
    int LogCountPrefix(const std::string& prefix) const {
        int n = 0;
        // Searching backwards from position 0 can only match at the start, so a line that holds
        // the text further on is not counted.
        for (const std::string& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    bool Logged(const std::string& line) const { return LogCount(line) > 0; }

    // Declared first and so destroyed last: the folder outlives the store whose file lies in it.
    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Input> input;
    engine::ui::EventSystem events;
    std::unique_ptr<engine::ads::AdNetwork> network;
    std::vector<std::string> log;
    std::vector<float> logTimes;
    int sink = 0;
};

// A loopback HTTP server whose answers the test scripts.
class ScriptedServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // The handler runs on the server's own threads, not on the test's, so whatever it shares with
    // the test needs its own synchronisation. That is why `hits` is atomic.
    explicit ScriptedServer(Handler handler) {
        server_.Get(".*", [this, handler](const httplib::Request& q, httplib::Response& r) {
            ++hits;
            handler(q, r);
        });
        // One request per connection means that no idle client keeps a worker busy while the
        // server is being stopped.
        server_.set_keep_alive_max_count(1);
        // Binding is separate from listening so that the port is known before the thread starts.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor then waits until the server runs. Stopping one that is not running yet
        // has no effect, and the join in the destructor would then hang.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        // Stopping makes the listening call return. The join must follow, as destroying a thread
        // that is still joinable ends the program.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The real inchworm-services program on a free loopback port, over its own data folder.
class ServicesProcess {
public:
    explicit ServicesProcess(const std::filesystem::path& dataDir, const std::filesystem::path& promoDir = {}) {
        port_ = FreePort();
        const std::string exe = std::string(INCHWORM_BINARY_DIR) + "/app/inchworm-services";
        std::vector<std::string> args = {exe, "--port", std::to_string(port_), "--assets",
                                         std::string(INCHWORM_SOURCE_DIR) + "/assets", "--data-dir", dataDir.string(),
                                         "--seed-players", "0", "--threads", "4"};
        if (!promoDir.empty()) args.insert(args.end(), {"--promo-dir", promoDir.string()});
        // These pointers lead into the strings of `args`, so `args` must be complete by now and
        // must not change until the spawn. The array has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is the child's error output, which is dropped to keep the test's own output
        // readable.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A pid of 0 means that there is no child: it skips the polling loop, leads straight to
        // the failure below and turns Stop into a no-op.
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        httplib::Client client("127.0.0.1", port_);
        // Up to 500 tries with 10 ms between them, so about five seconds of waiting. Any HTTP
        // answer counts, whatever its status, since it proves that the server is listening.
        for (int i = 0; i < 500 && pid_; ++i) {
            if (auto r = client.Get("/ads/settings")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "inchworm-services did not start";
    }
    ~ServicesProcess() { Stop(); }
    // May be called twice: tests call it to go offline, and the destructor calls it again. Waiting
    // for the child reaps it and makes sure that it has let go of its port before the test goes
    // on.
    void Stop() {
        if (!pid_) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the kernel to pick a free one.
        // getsockname then reads back the choice, in network byte order.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }
    pid_t pid_ = 0;
    int port_ = 0;
};

// A finished GET of `url`, made from the main thread like the game's own.
inline std::shared_ptr<engine::HttpRequest> Fetch(AdsWorld& w, const std::string& url) {
    auto r = engine::Http::Get(url);
    w.RunUntil([&] { return r->isDone(); });
    return r;
}
