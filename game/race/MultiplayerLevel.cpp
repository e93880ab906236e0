/*
 * Runs one race from the paid entry to the result menu. Start charges a life, prepares the
 * opponent and launches Intro, which walks the worms to the start line and shows the countdown.
 * StartGame then releases hazards, bots and player together. OnWormDeath puts a worm back on the
 * track, and WormFinished ranks arrivals, pays a win and schedules the menu. The finished flag
 * links these steps: it stops the race clock, and it decides whether the menu acts as pause or as
 * result.
 */
#include "game/race/MultiplayerLevel.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/CappedSum.h"
#include "game/core/CoinLedger.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"
#include "game/core/Settings.h"
#include "game/obstacles/Obstacle.h"
#include "game/play/CountDown.h"
#include "game/play/Progress.h"
#include "game/play/Worm.h"
#include "game/race/PseudoMultiPlayer.h"
#include "game/race/PseudoUser.h"
#include "game/race/WormBot.h"

using V = MyPlayerPrefs::Variables;

namespace {

float StartLine() { return Settings::stepSize + 1; }

void PlaceX(engine::Transform& t, float x) {
    engine::Vector3 p = t.position();
    p.x = x;
    t.SetPosition(p);
}

// Records the change in balance rather than coins, so the ledger agrees with the stored value even
// when CappedSum returns less than the plain sum. If it gave 100 for 95 and 20, the entry would be
// 5.
void AddBalance(int coins, std::string_view step) {
    MyPlayerPrefs::Batch reward;
    const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
    MyPlayerPrefs::SetValue(V::Balance, CappedSum(balance, coins));
    CoinLedger::Record(step, static_cast<int64_t>(CappedSum(balance, coins)) - balance);
}

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
void Show(const engine::Ref<engine::ui::Text>& t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}
void SetText(const engine::Ref<engine::ui::Text>& t, std::string text) {
    if (t) t->SetText(std::move(text));
}

// "+" and the amount, built in place: GCC 12 warns falsely on a literal plus a number's text.
std::string Prize(int coins) {
    std::string text = std::to_string(coins);
    text.insert(text.begin(), '+');
    return text;
}

engine::ui::Text* NameLabel(engine::GameObject* g) { return g ? g->GetComponentInChildren<engine::ui::Text>(true) : nullptr; }

}  // namespace

void MultiplayerLevel::Start() {
    const int lives = MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives);
    // With no lives left the level select loads and nothing is charged; with 1 life the race runs
    // and 0 is stored.
    if (lives - 1 < 0) {
        VexoTools::Common::SceneLoader::Load("LevelSelect", false);
        return;
    }
    MyPlayerPrefs::SetValue(V::Lives, lives - 1);

    if (music) {
        MusicPlayer* player = MusicPlayer::Instance();
        // A track that is already playing carries on instead of starting over.
        if (!player->IsPlaying(music)) {
            player->StopAll();
            player->Play(music, true, true, 1);
        }
    }
    if (countDown) countDown->gameObject()->SetActive(false);

    obstacles.clear();
    for (Obstacle* o : engine::FindObjectsOfType<Obstacle>()) obstacles.emplace_back(o);

    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    // Only the first bot gets the stored name and a random skill; further bots keep the values
    // they came with.
    WormBot* first = bots.empty() ? nullptr : bots.front().get();
    if (first) {
        if (engine::ui::Text* label = NameLabel(first->gameObject())) label->SetText(prefs.GetString(kOpponentKey, kDefaultOpponent));
        first->stupidity = engine::Random::Range(0.0f, 0.5f);
        first->speed = engine::Random::Range(0.7f, 1.0f);
    }
    if (player) {
        PseudoMultiPlayer* service = PseudoMultiPlayer::Instance(false);
        if (engine::ui::Text* label = NameLabel(player->gameObject())) label->SetText(service ? service->myName : "Player");
    }
    for (auto& bot : bots)
        if (bot) bot->active = false;
    if (player) player->disableControl = true;
    StartCoroutine(Intro());
}

// Walks the bots' worms one after another, then the player's, by tapping each frame until x
// reaches the line. Settings::coolDown is shared by the worms, so it is shortened for the walk and
// put back before the race.
engine::Routine MultiplayerLevel::Intro() {
    const float x0 = StartLine();
    const float keptCoolDown = Settings::coolDown;
    Settings::coolDown = 0.1f;
    for (engine::Ref<WormBot> bot : bots) {
        engine::Ref<Worm> worm = bot ? bot->worm : engine::Ref<Worm>();
        while (worm && worm->transform().position().x < x0) {
            worm->Tap();
            co_await engine::NextFrame{};
        }
        if (!worm) continue;
        // A tap still in the buffer would carry the worm past the line after it has been placed
        // there.
        worm->DropTaps();
        PlaceX(worm->transform(), x0);
    }
    if (player) {
        // Worm::Update empties the tap buffer while control is disabled, so the player must be
        // enabled for these taps to move it.
        player->disableControl = false;
        while (player && player->transform().position().x < x0) {
            player->Tap();
            co_await engine::NextFrame{};
        }
    }
    Settings::coolDown = keptCoolDown;
    if (player) {
        player->disableControl = true;
        player->DropTaps();
        PlaceX(player->transform(), x0);
    }
    if (progress) progress->Init();
    if (countDown) countDown->gameObject()->SetActive(true);
}

void MultiplayerLevel::StartGame() {
    for (auto& o : obstacles)
        if (o) o->Activate();
    for (auto& bot : bots)
        if (bot) bot->active = true;
    if (player) player->disableControl = false;
    raceStarted = true;
}

void MultiplayerLevel::Update() {
    // Counts from the start signal to the player's finish; a bot's finish does not stop it.
    if (raceStarted && !finished) raceTime_ += engine::Time::deltaTime();
    if (!lblPlace || !player || bots.empty() || !bots.front()) return;
    const float mine = player->transform().position().x;
    const float theirs = bots.front()->transform().position().x;
    // A tie shows first place, because only a strictly smaller x counts as behind.
    lblPlace->SetText(mine < theirs ? "2" : "1");
}

void MultiplayerLevel::OnWormDeath(Worm* worm) {
    if (!worm) return;
    float x = worm->transform().position().x - kRevivalBack;
    // With a stepSize of 0.5 the line is at 1.5. A death at 6 gives 1, which is before it, so a
    // straight worm goes to 1.5 (index 3) and a bent one to 2.0 (index 4), each fitting its pose's
    // parity.
    if (x < StartLine()) x = StartLine() + (worm->isBent ? Settings::stepSize : 0);
    PlaceX(worm->transform(), x);
    worm->gameObject()->SetActive(true);
    worm->Blink(kBlinkSeconds);
    if (worm == player.get()) {
        ++numDeath;
        SetText(lblDeath, std::to_string(numDeath));
    } else {
        ++numDeathEnemy;
        SetText(lblDeathEnemy, std::to_string(numDeathEnemy));
    }
}

void MultiplayerLevel::WormFinished(Worm* worm) {
    if (!worm) return;
    // Counts arrivals, so after this line it is the finisher's place: if the opponent came first,
    // the player gets 2 and loses.
    ++cnt;
    // The player's worm may carry a bot of its own (the race check steers it), so the player is
    // told apart by identity, not by the bot component.
    if (worm != player.get()) {
        if (auto* bot = worm->GetComponent<WormBot>()) bot->SetEnabled(false);
    } else {
        // Set before ShowMenu is scheduled, which would otherwise replace the result text with
        // "Pause".
        finished = true;
        finishPlace = cnt;
        Show(btnPause, false);
        if (cnt == 1) {
            const std::string prize = Prize(Settings::multiplayerReward);
            SetText(lblCongrats, "You win!");
            SetText(lblPrize, prize);
            SetText(lblPrize2, prize);
            Show(lblPrize, true);
            Show(btnX2, true);
            Show(lblCongrats, true);
            Show(lblNextTimeLucky, false);
            AddBalance(Settings::multiplayerReward, "race won");
        } else {
            SetText(lblCongrats, "You lose!");
            Show(lblPrize, false);
            Show(btnX2, false);
            Show(lblCongrats, true);
            Show(lblNextTimeLucky, true);
        }
        Invoke(&MultiplayerLevel::ShowMenu, kMenuDelay);
        playerFinished.Invoke();
    }
    StartCoroutine(WormDown(worm));
}

// Taps until the worm is straight, then takes control away. The order matters: a worm with control
// disabled drops its taps and would stay bent. The Ref is tested again after each frame, since the
// worm may be gone by then.
engine::Routine MultiplayerLevel::WormDown(Worm* target) {
    engine::Ref<Worm> worm(target);
    while (worm && worm->isBent) {
        worm->Tap();
        co_await engine::NextFrame{};
    }
    if (!worm) co_return;
    worm->DropTaps();
    worm->disableControl = true;
    worm->ai = false;
}

void MultiplayerLevel::ShowMenu() {
    if (!finished) {
        Show(lblPrize, false);
        SetText(lblCongrats, "Pause");
    }
    Show(menu, true);
}

void MultiplayerLevel::CloseMenu() {
    Show(menu, false);
    // Closing the pause menu returns to the race; closing the result menu leaves the scene.
    if (finished) Exit();
}

void MultiplayerLevel::Exit() { engine::SceneManager::LoadScene("MultiplayerMenu"); }

void MultiplayerLevel::Restart() {
    Show(loadingPanel, true);
    // The users may arrive after this component is gone, so the callback holds a Ref and tests it
    // instead of relying on this.
    engine::Ref<MultiplayerLevel> self(this);
    PseudoMultiPlayer::GetRandomUsers(1, [self](const std::vector<PseudoUser>& users) {
        if (self) self->OnRematchUsers(users);
    });
}

void MultiplayerLevel::OnRematchUsers(const std::vector<PseudoUser>& users) {
    // The service always delivers at least one user; an empty list keeps the stored opponent.
    if (!users.empty()) {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
        prefs.SetString(kOpponentKey, users.front().name);
        prefs.SetInt(kOpponentScoreKey, users.front().score);
    }
    // Runs Start afresh, which charges another life and reads the opponent's name, so the name has
    // to be stored before this call.
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void MultiplayerLevel::X2() {
    // Without showAd the button does nothing. Without isAdReady the readiness check is skipped and
    // the video is requested straight away.
    if (!showAd || doubled) return;
    if (isAdReady && !isAdReady()) {
        engine::Log::Info("X2: no rewarded video ready");
        return;
    }
    engine::Ref<MultiplayerLevel> self(this);
    showAd([self](bool watched) {
        // Tested again because a second request can be made before the first one reports back; the
        // bonus is paid once at most.
        if (!self || !watched || self->doubled) return;
        self->doubled = true;
        Show(self->lblPrize, false);
        SetText(self->lblPrize2, Prize(2 * Settings::multiplayerReward));
        Show(self->lblPrize2, true);
        Show(self->btnX2, false);
        // Adds one more reward, not two, as WormFinished has already paid the first. For a reward
        // of 50 the label reads +100 and the balance has received 50 + 50.
        AddBalance(Settings::multiplayerReward, "race reward doubled");
    });
}
