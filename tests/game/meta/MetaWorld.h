#pragma once
// A headless engine for the meta-game's components: a real preference store in a temporary
// folder with a fixed device identifier, headless audio, a sound library whose clips are told
// apart by name, and the wall clock under the test's control. Relaunch() stands for quitting and
// starting the game again on the same store.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "tests/engine/platform/TempFolder.h"

class MetaWorld {
public:
    static constexpr float kFrame = 0.02f;

    MetaWorld() {
        WriteFile(tmp / "device-id", "f0123456789abcdef0123456789abcdef0123456\n");
        engine::Platform::SetDataFolder(tmp.path());
        engine::Audio::Init(engine::Audio::Backend::Headless);
        OpenStore();
        Start();
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    ~MetaWorld() {
        engine::Log::RemoveSink(sink);
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::Audio::Shutdown();
        engine::WallClock::UseSystem();
    }
    void Relaunch() {
        engine.reset();
        OpenStore();
        Start();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
    }
    // The name of the clip the effect player started last ("" before any).
    static std::string LastSound() {
        SFXPlayer* p = SFXPlayer::instance;
        if (!p || p->players.empty()) return "";
        const auto& clip = p->players[static_cast<size_t>(p->currPlayer)]->clip();
        return clip ? clip->name() : "";
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }

    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> log;

private:
    static engine::AudioClipPtr Clip(const std::string& name) {
        return engine::AudioClip::FromFloat(name, 1, 8000, std::vector<float>(800, 0.25f));
    }
    void OpenStore() {
        store.reset();
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
    }
    void Start() {
        engine = std::make_unique<engine::Engine>();
        auto* lib = engine::GameObject::Create("SFXLibrary")->AddComponent<SFXLibrary>();
        lib->noSFX = Clip("no");
        lib->yesSFX = Clip("yes");
        lib->buySFX = Clip("buy");
        lib->openJar = Clip("openJar");
        lib->tapSFX = {Clip("tap"), Clip("tap")};
    }
    int sink = 0;
};
