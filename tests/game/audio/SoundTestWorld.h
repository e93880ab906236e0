#pragma once
// A headless engine with headless audio and a real preference store in a temporary folder.
// Relaunch() stands for quitting and starting the game again on the same store.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/engine/platform/TempFolder.h"

class SoundTestWorld {
public:
    SoundTestWorld() {
        engine::Audio::Init(engine::Audio::Backend::Headless);
        OpenStore();
        engine = std::make_unique<engine::Engine>();
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    ~SoundTestWorld() {
        engine::Log::RemoveSink(sink);
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::Audio::Shutdown();
    }
    void Relaunch() {
        engine.reset();
        OpenStore();
        engine = std::make_unique<engine::Engine>();
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }
    // A clip of `seconds` at 8 kHz.
    static engine::AudioClipPtr Clip(const std::string& name, float seconds) {
        return engine::AudioClip::FromFloat(name, 1, 8000, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.25f));
    }

    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> log;

private:
    void OpenStore() {
        store.reset();
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
    }
    int sink = 0;
};
