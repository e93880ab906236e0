#include "app/SoakPlayer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "app/script/ObjectLookup.h"
#include "app/script/Script.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Skins.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/play/GameController.h"
#include "game/race/LevelBot.h"
#include "game/race/RaceBot.h"
#include "game/race/WormBot.h"

namespace inchworm {
namespace {

using V = MyPlayerPrefs::Variables;

// The stored value as the game would read it, without writing a default back.
int StoredInt(V key, int fallback, const std::string& subName = {}) {
    const auto p = MyPlayerPrefs::Peek(key, subName);
    if (!p.hashMatches) return fallback;
    try {
        return std::stoi(p.stored);
    } catch (const std::exception&) {
        return fallback;
    }
}

bool Active(const engine::Engine& engine, const std::string& name) {
    const auto r = ObjectLookup::Find(engine, name);
    return r.object && r.object->activeInHierarchy();
}

// A click at the element's centre would reach it: it is on screen and nothing covers it.
bool Clickable(const engine::Engine& engine, const std::string& name) {
    const auto r = ObjectLookup::Find(engine, name);
    const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (!r.object || !r.object->activeInHierarchy() || !events) return false;
    const auto* rect = r.object->GetComponent<engine::ui::RectTransform>();
    if (!rect) return false;
    engine::GameObject* hit = events->RaycastAt(rect->GetScreenRect().center());
    return hit && ObjectLookup::IsWithin(hit, r.object);
}

constexpr int kShopSlots = 3;  // skins a page of the level's shop shows

// Names a rename picks from: short, plain, and some alike so a taken one comes up too.
constexpr const char* kNames[] = {"Scout", "Ranger", "Moss", "Fern", "Wren", "Pip", "Scout2", "Moss7"};

}  // namespace

SoakPlayer::SoakPlayer(engine::Engine& engine, uint32_t seed, std::filesystem::path dataFolder)
    : engine_(engine), random_(seed), clockFile_(dataFolder / kClockFile) {
    // The clock goes on from where the last run left it (it ran far ahead of the real one).
    auto start = engine::WallClock::Now();
    if (std::ifstream in(clockFile_); in) {
        long long seconds = 0;
        if (in >> seconds) {
            const auto kept = std::chrono::system_clock::time_point{std::chrono::seconds{seconds}};
            if (kept > start) start = kept;
        }
    }
    engine::WallClock::Set(start);
    engine::Random::InitState(static_cast<int32_t>(seed));  // the game's own choices repeat with the seed too
    std::weak_ptr<bool> alive = alive_;
    engine_.sceneLoaded.AddListener([this, alive](engine::Scene& scene) {
        if (alive.expired()) return;
        // A scene change ends any step: a level's death reloads it, a finish leads on.
        if (runner_) End(true, {});
        if (scene.name == "MultiplayerLevel") raceLoaded_ = true;
    });
}

SoakPlayer::~SoakPlayer() { MoveClock(); }

void SoakPlayer::AfterSave() {
    std::fputs("soak: saved\n", stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(kPauseAfterSave);
}

int SoakPlayer::Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }

bool SoakPlayer::Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

void SoakPlayer::MoveClock() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now().time_since_epoch()).count();
    const std::filesystem::path part = clockFile_.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << now << '\n';
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(part, clockFile_, ec);
}

void SoakPlayer::End(bool ok, const std::string& why) {
    if (ok) {
        ++steps_;
        missesInARow_ = 0;
        std::printf("soak: step %ld %s\n", steps_, kind_.c_str());
    } else {
        ++misses_;
        ++missesInARow_;
        std::printf("soak: missed %s: %s\n", kind_.c_str(), why.c_str());
    }
    std::fflush(stdout);
    runner_.reset();
}

void SoakPlayer::BeforeFrame(engine::Engine& engine) {
    const int frame = engine::Time::frameCount();
    if (framesSeen_ >= 0 && frame != framesSeen_) {
        engine::WallClock::Advance(engine::Time::unscaledDeltaTime() * kClockSpeed);
        if (frame % kClockSaveFrames == 0) MoveClock();
    }
    framesSeen_ = frame;

    if (raceLoaded_) {
        // Before the race's components start, as a player's worm steered by a bot that may err.
        raceLoaded_ = false;
        if (RaceBot* driver = RaceBot::Attach(); driver && driver->bot)
            driver->bot->stupidity = Chance(0.5) ? 0.0f : 0.6f;
    }

    if (!runner_) {
        if (missesInARow_ >= kStuckAfterMisses) {
            engine::Log::Warning("soak: " + std::to_string(missesInARow_) + " steps missed in a row in " +
                                 engine.activeScene().name + "; back to the map");
            missesInARow_ = 0;
            engine::SceneManager::LoadScene("LevelSelect");
            return;
        }
        Step step = Choose(engine);
        if (missesInARow_ > 0) step.script = "wait 0.5\n" + step.script;
        kind_ = step.kind;
        try {
            runner_ = std::make_unique<ScriptRunner>(Script::Parse(step.script));
        } catch (const ScriptError& e) {
            throw std::logic_error("soak step " + step.kind + ": " + e.what());  // the steps are ours
        }
        if (step.atStart) step.atStart();
    }
    const ScriptRunner::Status status = runner_->BeforeFrame(engine);
    if (status == ScriptRunner::Status::Done) End(true, {});
    else if (status == ScriptRunner::Status::Failed) End(false, runner_->report());
}

SoakPlayer::Step SoakPlayer::Choose(engine::Engine& engine) {
    const std::string& scene = engine.activeScene().name;
    if (scene == "LevelSelect" || scene == "Game" || scene == "MultiplayerMenu" || scene == "MultiplayerLevel" || scene == "FirstScene")
        elsewhere_ = 0;
    // An ad covers whatever is beneath: watched to its end (a rewarded one pays then), or closed early.
    if (Active(engine, "AdPanel")) {
        if (Chance(0.2)) return {"ad closed early", "click BtnCloseAd\n", {}};
        return {"ad watched", "wait " + std::to_string(kAdWait) + "\nclick BtnCloseAd\n", {}};
    }
    if (Active(engine, "BtnClosePromo")) return {"promotion closed", "click BtnClosePromo\n", {}};
    if (scene == "LevelSelect") return OnMap(engine);
    if (scene == "Game") return InLevel(engine);
    if (scene == "MultiplayerMenu") return InLobby();
    if (scene == "MultiplayerLevel") return InRace(engine);
    if (scene == "FirstScene") return {"title", "until-active BtnPlay 5\nclick BtnPlay\nuntil-scene LevelSelect 10\n", {}};
    // Anywhere else (the first frames, the ending): give it time, then go on from the map.
    if (++elsewhere_ > 2) {
        elsewhere_ = 0;
        return {"elsewhere", "frames 1\n", [] { engine::SceneManager::LoadScene("LevelSelect"); }};
    }
    return {"waiting", "wait 1.5\n", {}};
}

SoakPlayer::Step SoakPlayer::OnMap(engine::Engine& engine) {
    if (Active(engine, "Block")) return {"map reveal", "until-inactive Block 30\n", {}};
    if (Active(engine, "NoLivesPanel")) return {"no lives", "click BtnNoLivesClose\nwait 2\n", {}};
    if (Active(engine, "TakePrizePanel")) {
        if (Active(engine, "BtnOpenJar")) return {"jar opened", "click BtnOpenJar\nuntil-inactive TakePrizePanel 10\n", {}};
        return {"jar shown", "until-inactive TakePrizePanel 10\n", {}};
    }
    if (Active(engine, "OpenJarNowPanel")) {
        if (Chance(0.6)) return {"jar for a video", "click BtnWatchForJar\n", {}};
        return {"jar offer refused", "click BtnOpenJarNowClose\n", {}};
    }
    const int balance = StoredInt(V::Balance, 0);
    const int roll = Pick(100);
    if (roll < 12 && StoredInt(V::IsJarAvaliable, 1) > 0)
        return {"free jar", "wait 0.5\nclick BtnFreeJar\nuntil-active BtnOpenJar 3\nclick BtnOpenJar\nuntil-inactive TakePrizePanel 10\n", {}};
    // Paid jars and boosters only from savings, so coins are left for the skins.
    if (roll < 16 && balance >= 300)
        return {"gold jar", "wait 0.5\nclick BtnGoldJar\nuntil-active BtnOpenJar 3\nclick BtnOpenJar\nuntil-inactive TakePrizePanel 10\n", {}};
    if (roll < 30) return {"to the race", "wait 0.5\nclick BtnRace\nuntil-scene MultiplayerMenu 10\n", {}};
    // A level: usually the furthest one opened (progress), else any opened one the map shows.
    std::vector<int> opened;
    for (int n = 1;; ++n) {
        if (!ObjectLookup::Find(engine, "Level" + std::to_string(n) + "Icon").object) break;
        if (n == 1 || StoredInt(V::IsLevelOpened, 0, std::to_string(n - 1)) > 0) opened.push_back(n);
    }
    if (opened.empty()) return {"map", "wait 1\n", {}};
    const int level = Chance(0.6) ? opened.back() : opened[static_cast<size_t>(Pick(static_cast<int>(opened.size())))];
    const std::string icon = "Level" + std::to_string(level) + "Icon";
    // An icon off the screen is reached by dragging the map (it stops at its ends).
    if (!Clickable(engine, icon)) return {"map dragged", Chance(0.5) ? "drag MapView 0 -500\nwait 0.5\n" : "drag MapView 0 500\nwait 0.5\n", {}};
    return {"level", "click " + icon + "\nuntil-scene Game 10\n", {}};
}

SoakPlayer::Step SoakPlayer::InLevel(engine::Engine& engine) {
    GameController* level = GameController::instance;
    if (Active(engine, "WinMenu")) {
        // On: the next level (the last level's finish goes to the map), the map, or again.
        const int roll = Pick(100);
        const char* button = roll < 55 && Active(engine, "BtnNext") ? "BtnNext" : roll < 80 ? "BtnMenu" : "BtnRestart";
        return {"after a finish", std::string("wait 1.5\nclick ") + button + "\nwait 5\n", {}};
    }
    if (Active(engine, "OfferBoosterPanel")) {
        if (Chance(0.6)) return {"booster for a video", "click BtnWatchVideo\n", {}};
        return {"booster offer refused", "click BtnNoThanks\n", {}};
    }
    if (Active(engine, "PausePanel")) return {"paused", Chance(0.5) ? "click BtnResume\n" : "click BtnPauseMap\nwait 5\n", {}};
    if (level && level->playing) {
        // A bot that has not reached the flag in that time stands somewhere safe: left from the pause.
        if (missesInARow_ > 0) return {"attempt given up", "key escape\nuntil-active PausePanel 2\nclick BtnPauseMap\nwait 5\n", {}};
        return {"playing", "until-active WinMenu 150\n", {}};
    }
    if (!Active(engine, "StartTouch")) return {"level start", "until-active StartTouch 10\nwait 0.3\n", {}};

    const int balance = StoredInt(V::Balance, 0);
    const int roll = Pick(100);
    if (roll < 10 && balance >= 150 + Settings::shieldPrice) return {"shield", "click BtnShield\n", {}};
    if (roll < 18 && balance >= 150 + Settings::tankPrice) return {"tank", "click BtnTank\n", {}};
    if (roll < 28) {
        // The shop, from its first page: the cheapest skin not owned when the coins reach it,
        // else any skin (worn when owned, refused when not); slot k of page p shows skin p + k.
        const auto& skins = game::art::Skins::List();
        int skin = -1;
        for (int i = 0; i < static_cast<int>(skins.size()); ++i) {
            const bool owned = i == 0 || StoredInt(V::IsSkinOpened, 0, std::to_string(i)) > 0;
            if (!owned && skins[static_cast<size_t>(i)].price <= balance &&
                (skin < 0 || skins[static_cast<size_t>(i)].price < skins[static_cast<size_t>(skin)].price))
                skin = i;
        }
        if (skin < 0) skin = Pick(static_cast<int>(skins.size()));
        std::string script = "click BtnSkins\n";
        for (size_t i = 0; i < skins.size(); ++i) script += "click BtnShopPrev\n";
        const int page = std::max(0, skin - (kShopSlots - 1));
        for (int i = 0; i < page; ++i) script += "click BtnShopNext\n";
        script += "click ShopSlot" + std::to_string(skin - page) + "\nclick BtnShopClose\n";
        return {"shop", script, {}};
    }
    if (roll < 35) return {"back to the map", "key escape\nuntil-scene LevelSelect 10\n", {}};
    // Play it with a bot: mostly at full skill, sometimes one that errs and dies.
    // (At 1.1 and above it would never tap.)
    const float stupidity = Chance(0.5) ? 0.0f : Chance(0.5) ? 0.6f : 1.0f;
    const bool pause = Chance(0.15);
    auto attach = [stupidity] {
        if (GameController* gc = GameController::instance)
            if (LevelBot* driver = LevelBot::Attach(*gc); driver && driver->bot) driver->bot->stupidity = stupidity;
    };
    if (pause) {
        // Left from the pause panel: the boosters bought for the attempt come back.
        const char* button = Chance(0.5) ? "BtnPauseRestart" : "BtnPauseMap";
        const std::string wait = std::to_string(0.5 + 0.5 * Pick(5));
        return {"paused attempt", "wait " + wait + "\nkey escape\nuntil-active PausePanel 2\nclick " + button + "\nwait 5\n", attach};
    }
    return {stupidity > 0 ? "attempt" : "run", "until-active WinMenu 150\n", attach};
}

SoakPlayer::Step SoakPlayer::InLobby() {
    const int roll = Pick(100);
    if (roll < 35) {
        const char* name = kNames[Pick(static_cast<int>(std::size(kNames)))];
        return {"rename", std::string("wait 0.5\nclick BtnEditNick\ntype ") + name + "\nkey return\nwait 1\n", {}};
    }
    if (roll < 75) return {"lobby left", "wait 0.5\nclick BtnBack\nuntil-scene LevelSelect 10\n", {}};
    return {"race", "wait 1\nclick BtnPlay\nuntil-scene MultiplayerLevel 600\n", {}};
}

SoakPlayer::Step SoakPlayer::InRace(engine::Engine& engine) {
    if (Active(engine, "RaceMenu")) {
        if (Active(engine, "BtnX2") && Chance(0.6)) return {"race reward doubled", "click BtnX2\nwait 0.3\n", {}};
        if (Chance(0.15)) return {"rematch", "wait 0.5\nclick BtnRestart\nuntil-active CountDown 600\n", {}};
        return {"race left", "wait 0.5\nclick BtnClose\nwait 5\n", {}};
    }
    return {"racing", "until-active RaceMenu 300\n", {}};
}

}  // namespace inchworm
