#include "app/App.h"

#include <SDL2/SDL_timer.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/LevelCheckProcess.h"
#include "app/ReplaySession.h"
#include "app/SoakPlayer.h"
#include "app/script/Script.h"
#include "app/script/ScriptRunner.h"
#include "engine/ads/AdNetwork.h"
#include "engine/analytics/AnalyticsService.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsFile.h"
#include "engine/platform/PlatformError.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsError.h"
#include "engine/render/AtlasSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "engine/atlas/AtlasBuilder.h"
#include "engine/atlas/AtlasCache.h"
#include "game/art/GameArt.h"
#include "game/core/CoinLedger.h"
#include "game/core/GameSettings.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SaveNotice.h"
#include "game/level/LevelDump.h"
#include "game/level/LevelFile.h"
#include "game/scenes/EditorSession.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LevelEditorScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"

namespace inchworm {
namespace {

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Seconds since the previous call, for window runs; the first call gives one 60 Hz frame.
float RealFrameSeconds() {
    static uint64_t last = 0;
    const uint64_t now = SDL_GetPerformanceCounter();
    const float dt = last == 0 ? 1.0f / 60 : static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
    last = now;
    return dt;
}

constexpr std::string_view kMixPrefix = "mix:";

// "frame ms: p50 A p95 B max C (N frames)" for --frame-stats.
std::string FrameStatsLine(std::vector<double> ms) {
    if (ms.empty()) return "frame ms: no frames";
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    char line[128];
    std::snprintf(line, sizeof line, "frame ms: p50 %.2f p95 %.2f max %.2f (%zu frames)", at(0.5), at(0.95), ms.back(), ms.size());
    return line;
}

// --render-audio NAME: one clip as the game synthesises it, without a window, store or engine.
int RenderClip(const AppOptions& options) {
    engine::AudioClipLibrary library;
    try {
        library.LoadSynthFolder(std::filesystem::path(options.assetsDir) / "sfx");
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return 1;
    }
    const engine::AudioClipPtr clip = library.Find(options.renderAudio);
    if (!clip) {
        std::string names;
        for (const std::string& n : library.names()) names += (names.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "--render-audio: no clip \"%s\" (clips: %s; or mix:SCENE)\n", options.renderAudio.c_str(), names.c_str());
        return 2;
    }
    std::string error;
    if (!engine::WavFile::Write(options.audioOut, clip->channels(), clip->frequency(), clip->data(), &error)) {
        engine::Log::Error(error);
        return 1;
    }
    return 0;
}

// A data folder of its own for one run, removed afterwards, so a check or a render never touches
// the player's.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "inchworm-check-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDataFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Arguments that cannot make a run: the exit code (2, or 1 for a broken level list) and the line
// to print; code 0 when the run can go ahead.
std::pair<int, std::string> BadArguments(const AppOptions& o) {
    if (o.bot && !o.replay.empty()) return {2, "--bot plays the level itself and cannot be combined with --replay"};
    if (o.race && (o.level || !o.levelFile.empty() || !o.replay.empty() || !o.record.empty() || !o.scene.empty()))
        return {2, "--race plays a race and cannot be combined with --level, --level-file, --replay, --record or --scene"};
    if (o.bot && !o.level && o.levelFile.empty() && !o.race)
        return {2, "--bot needs the level to play: --level N or --level-file FILE, or --race"};
    if (o.level && !o.levelFile.empty()) return {2, "--level and --level-file name two levels; give one"};
    if (o.soak && (!o.headless || o.dataDir.empty()))
        return {2, "--soak plays headless in a data folder of its own: give --headless and --data-dir"};
    if (o.soak && (o.bot || o.race || o.level || !o.levelFile.empty() || !o.replay.empty() || !o.record.empty() || !o.script.empty()))
        return {2, "--soak plays by itself and cannot be combined with --bot, --race, --level, --level-file, --replay, --record or --script"};
    if (!o.level) return {0, {}};
    const auto list = GameScene::LoadLevels(std::filesystem::path(o.assetsDir) / "levels");
    if (!list.error.empty()) return {1, list.error};
    const int count = static_cast<int>(list.levels.size());
    if (*o.level < 0 || *o.level >= count)
        return {2, "--level " + std::to_string(*o.level) + ": no such level, the level list holds levels 0 to " +
                       std::to_string(count - 1)};
    return {0, {}};
}

}  // namespace

int RunApp(const AppOptions& given) {
    AppOptions options = given;
    const bool renderMix = options.renderAudio.starts_with(kMixPrefix);
    if (!options.renderAudio.empty() && !renderMix) return RenderClip(options);
    if (renderMix) {
        // What a headless run of the scene plays: its frames cover the asked length.
        options.headless = true;
        options.scene = options.renderAudio.substr(kMixPrefix.size());
        options.frames = static_cast<int>(std::ceil(options.seconds / options.frameTime));
    }

    if (!options.dumpLevel.empty()) {
        // The level's own pictures and the game's templates, without a store or a window.
        engine::AtlasBuilder builder;
        game::art::GameArt::Paint(builder);
        engine::AtlasSprites::Load(builder.Build());
        return DumpLevelFile(options.dumpLevel, std::cout, std::cerr, [&] {
            SetAssetsFolder(options.assetsDir);
            RegisterScenes();
        });
    }

    // The whole script is parsed first: a bad line stops the run before anything has happened.
    std::unique_ptr<ScriptRunner> runner;
    if (!options.script.empty()) {
        try {
            runner = std::make_unique<ScriptRunner>(Script::Load(options.script));
        } catch (const ScriptError& e) {
            PrintLine(std::string("script: ") + e.what());
            return 1;
        }
    }
    if (options.dumpLevel.empty()) {
        if (const auto [code, line] = BadArguments(options); code != 0) {
            engine::Log::Error(line);
            return code;
        }
    }
    // A window run without a display would run on, unseen: say so before anything is touched.
    // The display found stays connected for the window.
    engine::VideoHold video;
    if (!options.headless && options.replay.empty() && !options.bot) {
        if (const std::string why = engine::Window::NoDisplayReason(&video); !why.empty()) {
            engine::Log::Error(why + "; use --headless to run without a window");
            return 2;
        }
    }
    std::optional<Replay> replay;
    if (!options.replay.empty()) {
        auto loaded = Replay::Load(options.replay);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            engine::Log::Error(*error);
            return 1;
        }
        replay = std::move(std::get<Replay>(loaded));
        // A recording only repeats on the level and the level file it was made on.
        if (options.level && *options.level != replay->level) {
            engine::Log::Error(options.replay + ": a replay of level index " + std::to_string(replay->level) +
                               ", not of --level " + std::to_string(*options.level));
            return 2;
        }
        const auto list = GameScene::LoadLevels(std::filesystem::path(options.assetsDir) / "levels");
        if (options.levelFile.empty() && list.error.empty() && replay->level >= static_cast<int>(list.levels.size())) {
            engine::Log::Error(options.replay + ": a replay of level index " + std::to_string(replay->level) +
                               ", which this game does not have");
            return 2;
        }
        const std::string hash = Replay::HashFile(
            (std::filesystem::path(options.assetsDir) / "levels" / GameScene::LevelFileName(replay->level)).string());
        if (options.levelFile.empty() && !replay->levelHash.empty() && replay->levelHash != hash) {
            engine::Log::Error(options.replay + ": recorded on another version of the file of level index " +
                               std::to_string(replay->level) + " (level hash " + replay->levelHash + ", this one " +
                               hash + "); it would not play the same");
            return 2;
        }
    }
    std::shared_ptr<LevelData> levelFile;
    if (!options.levelFile.empty()) {
        LevelFile::Result loaded = LevelFile::Load(options.levelFile);
        if (auto* error = std::get_if<LevelFileError>(&loaded)) {
            engine::Log::Error(error->message);
            return 2;
        }
        levelFile = std::make_shared<LevelData>(std::move(std::get<LevelData>(loaded)));
    }
    if (options.clock) engine::WallClock::Set(*options.clock);

    // The process-wide pictures and sounds go when the run does (after its engine), so runs that
    // follow one another in one process (tests, tools) do not pile them up.
    struct ReleaseShared {
        ~ReleaseShared() {
            engine::SpriteSource::Main().Clear();
            engine::AudioClipLibrary::Main().Clear();
        }
    } releaseShared;

    // Storage first: without a readable device identifier no stored progress can be trusted, so
    // the game stops with the reason instead of starting over on the player's behalf.
    std::optional<ScratchDataFolder> scratch;
    if ((options.bot || renderMix) && options.dataDir.empty()) {
        scratch.emplace();
        if (scratch->path().empty()) {
            engine::Log::Error("no temporary folder for the run's data");
            return 1;
        }
    }
    // Only a run with a window (shown, or offscreen for pictures) needs the art's pixels, and it
    // only hands them to the device: they stay packed until each page's first draw.
    const bool headless = options.headless || replay || options.bot;
    const bool draws = !headless || !options.screenshot.empty() || (runner && runner->TakesScreenshots());
    std::unique_ptr<engine::PlayerPrefs> prefs, scratchPrefs;
    std::unique_ptr<engine::SettingsFile> settings;
    std::future<engine::AtlasCache::Result> artJob;
    std::future<void> soundJob, netJob;
    try {
        if (scratch) engine::Platform::SetDataFolder(scratch->path());
        else if (!options.dataDir.empty()) engine::Platform::SetDataFolder(options.dataDir);
        const auto& data = engine::Platform::DataFolder();
        try {
            engine::Platform::OpenLogFile(data);
        } catch (const engine::PlatformError& e) {
            engine::Log::Warning(std::string(e.what()) + "; the log goes to standard error only");
        }
        // Designer data: shipped files, so a fault here is reported and stops the run. The art and
        // the sounds are made on workers from here on, while the store opens and the window and
        // its graphics driver start up; a cold start's painting is the longest of them.
        artJob = std::async(std::launch::async, [dir = data, pixels = draws ? engine::AtlasCache::Pixels::Packed : engine::AtlasCache::Pixels::Skip] {
            return game::art::GameArt::Load(dir, pixels);
        });
        soundJob = std::async(std::launch::async, [sfx = std::filesystem::path(options.assetsDir) / "sfx"] {
            engine::AudioClipLibrary::Main().LoadSynthFolder(sfx);
        });
        // The HTTP library (and the TLS one it brings) opens on a worker too, ready for the first
        // scene's downloads.
        netJob = std::async(std::launch::async, [] { engine::Http::Prepare(); });
        engine::Platform::DeviceUniqueIdentifier();
        // A store that cannot be opened for writing (a read-only folder, a full disk) still lets
        // the game start with what it can read; the player is told that progress is not kept.
        // One held by another copy of the game stops the run instead.
        try {
            prefs = std::make_unique<engine::PlayerPrefs>(data / engine::PlayerPrefs::kFileName);
        } catch (const engine::PrefsError& e) {
            if (e.kind() != engine::PrefsError::Kind::Failure) throw;
            prefs = engine::PlayerPrefs::OpenUnsaved(data / engine::PlayerPrefs::kFileName, e.what());
        }
        engine::PlayerPrefs::SetInstance(prefs.get());
        settings = std::make_unique<engine::SettingsFile>(data / engine::SettingsFile::kFileName, GameSettings::Defaults());
        for (auto& [key, value] : options.settings) settings->Override(key, value);
        // A headless run shows no ghost unless asked; a replay runs at its recorded speed and a
        // check at full speed, whatever the player has chosen.
        if (options.ghost) settings->Override(GameSettings::ghost, "1");
        else if (options.headless || !options.replay.empty() || options.bot) settings->Override(GameSettings::ghost, "0");
        if (replay) settings->Override(GameSettings::assistSpeed, std::to_string(replay->speed));
        else if (options.bot) settings->Override(GameSettings::assistSpeed, "100");
        GameSettings::Install(settings.get());
        if (levelFile) {
            // A level outside the list has no place in the player's progress: it plays over a
            // scratch store, made fresh for the run.
            const auto scratch = data / "editor" / "level-file.db";
            std::filesystem::create_directories(scratch.parent_path());
            for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(scratch.string() + suffix);
            scratchPrefs = std::make_unique<engine::PlayerPrefs>(scratch);
            engine::PlayerPrefs::SetInstance(scratchPrefs.get());
        }
        engine::Input::SetStepKeys(GameSettings::ParseKeys(GameSettings::Get(GameSettings::stepKeys)));

        SetAssetsFolder(options.assetsDir);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return 1;
    }
    // Analytics lines go to a file of their own beside the store, written off the main thread.
    engine::AnalyticsService analytics(engine::Platform::DataFolder() / engine::AnalyticsService::kFileName);
    engine::AnalyticsService::SetCurrent(&analytics);

    engine::Audio::Init(renderMix  ? engine::Audio::Backend::Capture
                        : headless ? engine::Audio::Backend::Headless
                                   : engine::Audio::Backend::Device);

    engine::Engine engine;
    // Systems in the order their phases need: the window polls events before input reads them.
    std::unique_ptr<engine::Window> window;
    if (draws) {
        engine::WindowOptions w;
        w.fullscreen = !headless && GameSettings::Get(GameSettings::fullscreen) == "1";
        if (headless) {
            w.width = engine::Screen::width();
            w.height = engine::Screen::height();
            w.hidden = true;
            w.offscreen = true;
        }
        std::string error;
        window = engine::Window::Open(w, &error);
        if (!window) {
            engine::Log::Error("no window: " + error);
            return 1;
        }
        if (!headless) engine.AddSystem(window.get());
    }
    // The one window of the run holds the pictures from their first draw on.
    struct FreePixels {
        explicit FreePixels(bool on) { engine::Texture::SetFreePixelsAfterUpload(on); }
        ~FreePixels() { engine::Texture::SetFreePixelsAfterUpload(false); }
    } freePixels(window != nullptr);
    try {
        engine::AtlasSprites::Load(artJob.get().atlas);  // the pixels move into the textures
        soundJob.get();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return 1;
    }
    // Music loops of a scene that has gone are given back at the next scene; one sounded again is
    // made again on a worker, as it was the first time.
    engine.sceneLoaded.AddListener([](engine::Scene&) { engine::AudioClipLibrary::Main().ReleaseUnused(); });
    engine::Input input(engine);
    engine::Input::SetScreenSize(engine::Screen::width(), engine::Screen::height());
    auto* events = static_cast<engine::ui::EventSystem*>(engine.AddOwnedSystem(std::make_unique<engine::ui::EventSystem>()));
    events->useInput = true;
    std::unique_ptr<engine::Renderer> renderer;
    if (window) {
        renderer = std::make_unique<engine::Renderer>(*window);
        renderer->AddLayer(events);
        if (!headless) engine.AddSystem(renderer.get());
        else if (runner) runner->offscreenRenderer = renderer.get();
    }

    // The simulated ad network draws from its own generator, so replays stay exact with any ads.
    engine::ads::NetworkConfig adsConfig;
    adsConfig.fill = GameSettings::GetFloat(GameSettings::adsFill, adsConfig.fill);
    adsConfig.loadDelayMin = GameSettings::GetFloat(GameSettings::adsLoadMin, adsConfig.loadDelayMin);
    adsConfig.loadDelayMax = GameSettings::GetFloat(GameSettings::adsLoadMax, adsConfig.loadDelayMax);
    adsConfig.interstitialCountdown = GameSettings::GetFloat(GameSettings::adsInterstitialCountdown, adsConfig.interstitialCountdown);
    adsConfig.rewardedCountdown = GameSettings::GetFloat(GameSettings::adsRewardedCountdown, adsConfig.rewardedCountdown);
    adsConfig.seed = options.adsSeed ? *options.adsSeed
                                     : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::ads::AdNetwork adNetwork(engine, adsConfig);

    RegisterScenes();
    const auto mode = replay         ? ReplaySession::Mode::Play
                      : options.bot && options.race ? ReplaySession::Mode::RaceBot
                      : options.bot  ? ReplaySession::Mode::Bot
                      : !options.record.empty() ? ReplaySession::Mode::Record
                      // A player at the window: every attempt is recorded for best runs and watching.
                      : !headless && !runner ? ReplaySession::Mode::Player
                                             : ReplaySession::Mode::Live;
    const bool reports = mode == ReplaySession::Mode::Play || mode == ReplaySession::Mode::Bot ||
                         mode == ReplaySession::Mode::RaceBot;
    ReplaySession session(engine, mode, options.record, replay, options.seed, options.botStupidity);
    if (window) {
        window->onEvent = [&](const SDL_Event& e) {
            if (session.TakeWatchEvent(e)) return;  // a play-back feeds its own input
            session.Observe(e);
            engine::Input::HandleSDLEvent(e);
            events->HandleSDLEvent(e);
        };
    }

    EditorSession::recordNextAttempt = [&session](const std::string& file) { session.RecordNext(file); };
    EditorSession::startCheck = [assets = options.assetsDir, checker = options.checker](
                                    const std::filesystem::path& file, std::string& error) -> std::unique_ptr<LevelCheckRun> {
        std::error_code ec;
        const std::filesystem::path program = checker.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec) : std::filesystem::path(checker);
        if (ec) {
            error = "cannot find the program: " + ec.message();
            return nullptr;
        }
        return LevelCheckProcess::Start(program, std::filesystem::absolute(assets, ec).string(), file, error);
    };
    std::string first = options.scene.empty() ? engine::SceneManager::NameOf(0) : options.scene;
    std::unique_ptr<SoakPlayer> soak;
    if (options.soak) {
        CoinLedger::Enable(true);
        MyPlayerPrefs::SetAfterSave(SoakPlayer::AfterSave);
        soak = std::make_unique<SoakPlayer>(engine, *options.soak, engine::Platform::DataFolder());
        if (options.scene.empty()) first = "LevelSelect";
    }
    if (options.race) first = "MultiplayerLevel";
    if (!options.editFile.empty()) {
        LevelEditorScene::SetEditFile(std::filesystem::path(options.editFile));
        if (options.scene.empty()) first = EditorSession::kEditorScene;
    }
    GameScene::playedLevel = levelFile;
    if (levelFile) {
        MyPlayerPrefs::SetValue(MyPlayerPrefs::Variables::CurrentLevel, 0);
        first = "Game";
    } else if (options.level || replay) {
        const int level = options.level ? *options.level : replay->level;
        MyPlayerPrefs::SetValue(MyPlayerPrefs::Variables::CurrentLevel, level);
        first = "Game";
    }
    if (!engine::SceneManager::Has(first)) {
        engine::Log::Error("unknown scene \"" + first + "\"");
        return 2;
    }
    engine::SceneManager::LoadScene(first);
    SaveNotice::Instance();
    if (!headless) engine.realTimeFromClock = true;

    int frame = 0;
    std::vector<double> frameMs;
    while (!engine.quitRequested && (!options.frames || frame < *options.frames)) {
        if (runner && runner->BeforeFrame(engine) != ScriptRunner::Status::Running) break;
        if (soak) soak->BeforeFrame(engine);
        const float shown = headless ? options.frameTime : RealFrameSeconds();
        const uint64_t workStart = SDL_GetPerformanceCounter();
        // A play-back at 2x runs two recorded frames for each one drawn.
        for (int i = 0, n = session.framesPerShownFrame(); i < n; ++i) {
            const bool undrawn = i + 1 < n && renderer && !headless;
            if (undrawn) engine.RemoveSystem(renderer.get());
            engine.Frame(session.BeforeFrame(shown));
            if (undrawn) engine.AddSystem(renderer.get());
        }
        if (options.frameStats && frame > 0)
            frameMs.push_back(1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - workStart) /
                              static_cast<double>(SDL_GetPerformanceFrequency()));
        ++frame;
        if (session.done() && reports) break;
        // A window without vertical sync would spin: leave the rest of a 240 Hz frame to others.
        if (!headless && !window->vsync()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    if (options.frameStats) PrintLine(FrameStatsLine(std::move(frameMs)));

    int code = 0;
    if (renderMix) {
        std::vector<float> mix = engine::Audio::TakeCapture();
        mix.resize(2 * static_cast<size_t>(std::lround(options.seconds * engine::Audio::kDeviceRate)), 0.0f);
        std::string error;
        if (!engine::WavFile::Write(options.audioOut, 2, engine::Audio::kDeviceRate, mix, &error)) {
            engine::Log::Error(error);
            code = 1;
        }
    }
    if (!options.screenshot.empty()) {
        if (!renderer || !renderer->SaveScreenshot(options.screenshot)) code = 1;
    }
    if (reports) {
        const std::string line = session.done() ? session.resultLine() : "result: timeout";
        PrintLine(line);
        if (mode == ReplaySession::Mode::Bot && line.rfind("result: finished", 0) != 0) code = 1;
        if (mode == ReplaySession::Mode::RaceBot && line.rfind("result: won", 0) != 0 && line.rfind("result: lost", 0) != 0) code = 1;
    }
    if (runner) {
        runner->Stop(engine.quitRequested ? "the game quit" : "the frame limit was reached");
        PrintLine(runner->report());
        code = runner->exitCode();
    }
    if (soak) {
        PrintLine("soak: " + std::to_string(soak->steps()) + " steps, " + std::to_string(soak->misses()) + " missed");
        soak.reset();
        CoinLedger::Enable(false);
        MyPlayerPrefs::SetAfterSave(nullptr);
    }
    GameScene::playedLevel.reset();
    LevelEditorScene::SetEditFile(std::nullopt);
    EditorSession::recordNextAttempt = nullptr;
    EditorSession::startCheck = nullptr;
    // A headless run (a check, a replay, a script) whose progress was not all kept must not
    // pass as a success.
    if (!prefs->Save() && headless && code == 0) {
        engine::Log::Error("progress could not be saved: " + prefs->LastSaveError());
        code = 1;
    }
    // The scratch store of a level-file run holds nothing of the player's; saving it only closes the run.
    if (scratchPrefs) scratchPrefs->Save();
    GameSettings::Install(nullptr);
    engine::AnalyticsService::SetCurrent(nullptr);
    if (options.processEndsAfterRun && window) {
        // Taking the driver apart (every texture, the context, its libraries) is some 15 ms of a
        // quit; everything the run keeps is written by now, and the process's end frees it all.
        engine::Texture::AbandonAll(window->renderer());
        (void)window.release();
    }
    return code;
}

}  // namespace inchworm
