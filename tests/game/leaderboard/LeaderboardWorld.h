#pragma once
// A headless engine for the leaderboard client: a real preference store and settings file in a
// temporary folder, the real services server on a loopback port over a fresh database (its request
// log kept), and a small server for answers the real one never gives. Frames run until a
// condition holds, since answers come from other threads.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/leaderboard/LeaderBoard.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/NickInputField.h"
#include "server/LeaderboardStore.h"
#include "server/RequestLog.h"
#include "server/ServicesServer.h"
#include "tests/engine/platform/TempFolder.h"

inline constexpr const char* kGame = "G";

// The real services.
class Services {
public:
    explicit Services(const std::filesystem::path& dir) : dir_(dir) {
        store = services::OpenLeaderboardStore((dir / "services.db").string(), 1);
        logFile_ = std::fopen((dir / "requests.log").c_str(), "w");
        log_ = std::make_unique<services::RequestLog>(logFile_);
        services::ServicesConfig config;
        config.port = 0;
        config.threads = 8;
        config.idleTimeout = std::chrono::milliseconds(200);  // the client's kept-alive connection holds up the stop
        server_ = std::make_unique<services::ServicesServer>(*store, config, *log_);
        port = server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~Services() {
        Stop();
        log_.reset();
        std::fclose(logFile_);
    }
    void Stop() {
        if (!server_) return;
        server_->Stop();
        thread_.join();
        server_.reset();
    }
    // Requests of one action the server has answered.
    int Count(const std::string& action) const {
        std::fflush(logFile_);
        std::ifstream in(dir_ / "requests.log");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(" action=" + action + " ") != std::string::npos;
        return n;
    }
    std::unique_ptr<services::LeaderboardStore> store;
    int port = 0;

private:
    std::filesystem::path dir_;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<services::RequestLog> log_;
    std::unique_ptr<services::ServicesServer> server_;
    std::thread thread_;
};

// Answers every leaderboard request through `answer` (action -> status and body).
class FakeServer {
public:
    using Answer = std::function<std::pair<int, std::string>(const std::string& action, const httplib::Request&)>;
    explicit FakeServer(Answer a) : answer_(std::move(a)) {
        server_.Get("/multiplayer/multiLeaderboard.php", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string action = req.get_param_value("action");
            {
                std::lock_guard lock(mutex_);
                actions_.push_back(action);
            }
            auto [status, body] = answer_(action, req);
            res.status = status;
            res.set_content(body, "text/plain");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection holds up the stop
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be missed.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeServer() {
        server_.stop();
        thread_.join();
    }
    std::vector<std::string> actions() {
        std::lock_guard lock(mutex_);
        return actions_;
    }
    int port = 0;

private:
    Answer answer_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> actions_;
};

// A port nothing listens on: connections are refused at once.
inline int ClosedPort() {
    httplib::Server s;
    return s.bind_to_any_port("127.0.0.1");  // closed again when s goes
}

class LeaderboardWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        std::ofstream(tmp / "device-id") << "f0123456789abcdef0123456789abcdef0123456\n";
        engine::Platform::SetDataFolder(tmp.path());
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
        settings = std::make_unique<engine::SettingsFile>(tmp / "settings.ini", GameSettings::Defaults());
        settings->Override(GameSettings::gameKey, kGame);
        GameSettings::Install(settings.get());
        engine = std::make_unique<engine::Engine>();
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        engine.reset();
        GameSettings::Install(nullptr);
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
    }

    void UseServer(int port) { UseServerAt("http://127.0.0.1:" + std::to_string(port)); }
    void UseServerAt(const std::string& base) { settings->Override(GameSettings::leaderboardUrl, base); }
    Services& StartServices() {
        services = std::make_unique<Services>(tmp.path());
        UseServer(services->port);
        return *services;
    }

    // Frames until `done` holds; false after 10 s of real time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames for a fifth of a second of real time: long enough for a loopback answer.
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) {
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kFrame);
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }

    struct Client {
        leaderboard::LeaderBoard* lb = nullptr;
        leaderboard::NickInputField* nick = nullptr;
        engine::ui::InputField* input = nullptr;
        engine::ui::Text* caution = nullptr;
    };
    // The client with its name list, nickname field and caution line, as the scene wires it.
    Client MakeClient(bool debugLog = true) {
        Client c;
        engine->BeginBuild();
        engine::GameObject* fieldObject = engine::GameObject::Create("InpNick");
        c.input = fieldObject->AddComponent<engine::ui::InputField>();
        c.input->textComponent = engine::GameObject::Create("InpNickText", fieldObject)->AddComponent<engine::ui::Text>();
        c.caution = engine::GameObject::Create("LblCaution")->AddComponent<engine::ui::Text>();
        c.nick = fieldObject->AddComponent<leaderboard::NickInputField>();
        c.nick->inpField = c.input;
        c.nick->lblCaution = c.caution;
        c.nick->maxChars = 16;  // as the scene has it: the game's own names reach 12 characters
        engine::GameObject* o = engine::GameObject::Create("LeaderBoard");
        auto* names = o->AddComponent<leaderboard::NickDB>();
        names->names = {"Bob", "Otto"};
        c.lb = o->AddComponent<leaderboard::LeaderBoard>();
        c.lb->debugLog = debugLog;
        c.lb->nickDB = names;
        c.lb->nick = c.nick;
        c.lb->lblCaution = c.caution;
        c.nick->validator = o;
        engine->EndBuild();
        return c;
    }
    std::string Caution(const Client& c) const { return c.caution->gameObject()->activeSelf() ? c.caution->text() : "(hidden)"; }
    static std::string Nickname() { return engine::PlayerPrefs::Instance().GetString("Nickname"); }
    static void SetNickname(const std::string& name) { engine::PlayerPrefs::Instance().SetString("Nickname", name); }

    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::SettingsFile> settings;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<Services> services;
    std::vector<std::string> log;
    int sink = 0;
};
