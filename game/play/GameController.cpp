/*
 * Runs one level from its build to a win, a death or an early exit. Start reads the saved
 * progress, builds the level and fills the start menu; StartPlaying activates the obstacles and,
 * after a delay, LetsWorm gives the player control and starts the clock. Finish, OnWormDeath and
 * LeaveAttempt end the run and write progress and coins to MyPlayerPrefs, which carries them into
 * the next scene. Coins paid for boosters are also held in ReturnMoney until LetsWorm, so that
 * they can be paid back if play never begins.
 */
#include "game/play/GameController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsOnDeath.h"
#include "game/ads/Analytics.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/MusicPlayer.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/CappedSum.h"
#include "game/core/CoinLedger.h"
#include "game/core/GameSettings.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"
#include "game/core/Settings.h"
#include "game/core/Shaker.h"
#include "game/level/LevelGenerator.h"
#include "game/obstacles/Obstacle.h"
#include "game/play/InGameMenu.h"
#include "game/play/Progress.h"
#include "game/play/SecondsToTime.h"
#include "game/play/Tank.h"
#include "game/play/WinMenu.h"
#include "game/play/Worm.h"

using V = MyPlayerPrefs::Variables;

namespace {

// The clip comes as a pointer to member, so it is read only once the library is known to exist.
void PlayEffect(engine::AudioClipPtr SFXLibrary::*clip) {
    if (SFXLibrary* lib = SFXLibrary::instance) SFXPlayer::Instance()->Play(lib->*clip, false, false, 1);
}

// A store without an entry counts as full lives.
int Lives() { return MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives); }

}  // namespace

void GameController::Awake() { instance = this; }

void GameController::OnDestroy() {
    // Cleared only while it still points here, so a newer controller that has already registered
    // is not wiped.
    if (instance == this) instance = nullptr;
    // The assist speed belongs to the level: the map and menus run at full speed.
    if (scaledTime_) engine::Time::SetTimeScale(1);
}

const LevelData* GameController::level() const {
    return generator ? generator->levelData.get() : nullptr;
}

void GameController::Start() {
    currentLevel = MyPlayerPrefs::GetValue(V::CurrentLevel, 0);
    prevLevel = MyPlayerPrefs::GetValue(V::PrevLevel, 0);
    // The map stores only indices of existing levels; a value from elsewhere still must not index
    // past the list.
    if (!levels.empty()) currentLevel = std::clamp(currentLevel, 0, static_cast<int>(levels.size()) - 1);
    // The store gets this level for the next start, while the prevLevel member keeps the old
    // value, which OffersOnStart compares with currentLevel.
    MyPlayerPrefs::SetValue(V::PrevLevel, currentLevel);

    OffersOnStart();
    startHooksDone.Invoke();

    assistPercent = GameSettings::AssistPercent();
    if (assistMark) assistMark->SetActive(assisted());
    if (lblAssist && assisted()) lblAssist->SetText("ASSIST " + std::to_string(assistPercent) + "%");

    if (worm) worm->disableControl = true;
    if (generator) {
        // Must come before BuildLevel and before level() is read below. In a test level the
        // generator keeps the data it was given.
        if (!testLevel && !levels.empty()) generator->levelData = levels[static_cast<size_t>(currentLevel)];
        generator->BuildLevel();
    }

    const LevelData* data = level();
    levelZone = data ? data->zone : 0;
    if (levelZone >= 0 && levelZone < static_cast<int>(music.size())) {
        const engine::AudioClipPtr& clip = music[static_cast<size_t>(levelZone)];
        MusicPlayer* player = MusicPlayer::Instance();
        // A clip that is already playing goes on, so a restart in the same zone does not begin the
        // music again.
        if (!player->IsPlaying(clip)) {
            player->StopAll();
            player->Play(clip, true, true, 1);
        }
    }

    // Levels are counted from 0 in the store and shown from 1; a best time of -1 means none yet.
    if (startMenu)
        startMenu->SetData(currentLevel + 1, Lives(), MyPlayerPrefs::GetValue(V::NumDeath, 0, LevelKey()),
                           MyPlayerPrefs::GetValue(V::BestTime, -1, LevelKey()), data ? data->starTime : 0);
    if (progress) progress->Init();
    if (btnShield) btnShield->SetActive(true);
    if (btnTank) btnTank->SetActive(true);
}

void GameController::Update() {
    if (!playing) return;
    time += engine::Time::deltaTime();
    // The label shows whole seconds: format it only when that number changes.
    const int seconds = static_cast<int>(time);
    if (engine::ui::Text* label = lblTimer.get(); label && seconds != timerShown_) {
        label->SetText(SecondsToTime::Convert(seconds));
        timerShown_ = seconds;
    }
}

void GameController::StartPlaying() {
    boostersClosed_ = true;  // the buttons slide out with the menu; a purchase now would be refunded
    Invoke(&GameController::LetsWorm, kLetsWormDelay);
    // The obstacles are activated kLetsWormDelay ahead of the worm gaining control. Rock::Activate
    // depends on an active tank ride, so purchases are closed before this loop.
    for (Obstacle* o : engine::FindObjectsOfType<Obstacle>()) o->Activate();
}

void GameController::LetsWorm() {
    playing = true;
    if (worm) worm->disableControl = false;
    if (assisted()) {
        engine::Time::SetTimeScale(static_cast<float>(assistPercent) / 100.0f);
        // Remembered so that OnDestroy resets the time scale only if this level changed it.
        scaledTime_ = true;
    }
    if (tank) tank->Run();
    {
        MyPlayerPrefs::Batch spent;  // boosters bought so far are spent now
        const int held = MyPlayerPrefs::GetValue(V::ReturnMoney, 0);
        // Only the held amount is emptied; boughtForAttempt_ stays, and LeaveAttempt refunds from
        // it after a pause.
        MyPlayerPrefs::SetValue(V::ReturnMoney, 0);
        CoinLedger::Record("boosters spent", 0, -static_cast<int64_t>(held));
    }
    if (blackPanel) blackPanel->SetActive(false);
}

void GameController::OnWormDeath() {
    dead_ = true;
    {
        MyPlayerPrefs::Batch counters;  // a death's counters and lost life land together
        MyPlayerPrefs::SetValue(V::NumDeath, MyPlayerPrefs::GetValue(V::NumDeath, 0, LevelKey()) + 1, LevelKey());
        // The life is taken before RestartOnDeath runs, since ReloadOrMap reads the count to
        // choose between another attempt and the map.
        MyPlayerPrefs::SetValue(V::Lives, std::max(0, Lives() - 1));
        MyPlayerPrefs::SetValue(V::TotalDeath, MyPlayerPrefs::GetValue(V::TotalDeath, 0) + 1);
        OffersOnDeath();  // the death series lands with them
    }
    Invoke(&GameController::RestartOnDeath, kRestartDelay);
    wormDied.Invoke();
}

bool GameController::InPlay() const { return playing && !dead_; }

void GameController::LeaveAttempt(Leave where) {
    const int refund = boughtForAttempt_;
    // Emptied before anything is paid, so a second call refunds nothing.
    boughtForAttempt_ = 0;
    playing = false;
    if (where == Leave::Map) {
        {
            MyPlayerPrefs::Batch held;  // the map pays it back
            const int before = MyPlayerPrefs::GetValue(V::ReturnMoney, 0);
            const int after = CappedSum(before, refund);
            MyPlayerPrefs::SetValue(V::ReturnMoney, after);
            // The ledger gets the difference and not the refund, so it still matches the store if
            // CappedSum cuts the sum.
            CoinLedger::Record("pause refund held", 0, static_cast<int64_t>(after) - before);
        }
        MainMenu();
        return;
    }
    // A restart does not go by way of ReturnMoney: the coins return straight to the balance.
    if (refund > 0) {
        MyPlayerPrefs::Batch paid;
        const int before = MyPlayerPrefs::GetValue(V::Balance, 0);
        const int after = CappedSum(before, refund);
        MyPlayerPrefs::SetValue(V::Balance, after);
        CoinLedger::Record("pause refund", static_cast<int64_t>(after) - before);
    }
    Restart();
}

// Shared by death, restart and next level, so none of them starts an attempt without a life left.
void GameController::ReloadOrMap() {
    if (Lives() < 1) MainMenu();
    else engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GameController::RestartOnDeath() { ReloadOrMap(); }

void GameController::Restart() {
    ButtonSound::PlayYes();
    ReloadOrMap();
}

void GameController::MainMenu() {
    ButtonSound::PlayYes();
    VexoTools::Common::SceneLoader::Load("LevelSelect", false);
}

void GameController::Finish() {
    if (worm) {
        worm->disableControl = true;
        // A death from here on would book a reload while the win menu is still to come.
        worm->MakeImmortal();
    }
    playing = false;
    MusicPlayer::Instance()->StopAll();
    PlayEffect(&SFXLibrary::win);

    const LevelData* data = level();
    // The fraction is dropped, so 12.9 s is stored and judged as 12.
    const int whole = static_cast<int>(time);
    // Best time, star, unlock and reward are one step of progress: a kill keeps all or none.
    bool wasPassed = false;
    {
        MyPlayerPrefs::Batch progress;
        // Read before the new time is written. ShowWinMenu needs this old value too, to tell
        // whether the star is new.
        prevBestTime = MyPlayerPrefs::GetValue(V::BestTime, -1, LevelKey());
        const bool timed = !assisted();  // an assisted run leaves the map's times as they were
        // The unrounded time is compared: against a best of 12, a run of 12.4 changes nothing and
        // one of 11.9 stores 11. A negative best means no earlier time.
        if (timed && (time < static_cast<float>(prevBestTime) || prevBestTime < 0))
            MyPlayerPrefs::SetValue(V::BestTime, whole, LevelKey());
        MyPlayerPrefs::SetValue(V::IsLevelOpened, true, std::to_string(currentLevel + 1));
        wasPassed = MyPlayerPrefs::GetValue(V::IsLevelPassed, false, LevelKey());
        MyPlayerPrefs::SetValue(V::IsLevelPassed, true, LevelKey());

        int reward = 0;
        const int starTime = data ? data->starTime : 0;
        // Whole seconds decide: with a star time of 30, a run of 30.9 still earns the star.
        if (timed && starTime >= whole) {
            MyPlayerPrefs::SetValue(V::IsLevelWStar, true, LevelKey());
            // The reward is paid only if the earlier best missed the star time: with 30 to beat,
            // an old best of 35 pays and one of 30 does not.
            if (prevBestTime < 0 || prevBestTime > starTime) reward = data ? data->reward : 0;
        }
        const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
        MyPlayerPrefs::SetValue(V::Balance, CappedSum(balance, reward));
        CoinLedger::Record("finish", static_cast<int64_t>(CappedSum(balance, reward)) - balance);
    }

    // wasPassed was read before the level was marked as passed, so a repeated win sends no event.
    OffersOnFinish(wasPassed);
    Invoke(&GameController::ShowWinMenu, kWinMenuDelay);
    levelFinished.Invoke();
}

void GameController::ShowWinMenu() {
    const LevelData* data = level();
    const int yourTime = static_cast<int>(time);
    const int starTime = data ? data->starTime : 0;
    const int numDeath = MyPlayerPrefs::GetValue(V::NumDeath, 0, LevelKey());
    // The same conditions as for the reward in Finish, so the menu with the star shows a sum
    // exactly when one was due.
    const bool newStar = !assisted() && starTime >= yourTime && (prevBestTime < 0 || starTime < prevBestTime);
    WinMenu* shown = newStar ? winMenuStar.get() : winMenu.get();
    if (!shown) return;
    if (newStar) shown->Show(yourTime, starTime, numDeath, data ? data->reward : 0, true);
    else shown->Show(yourTime, starTime, numDeath, 0, false);
    // With 10 levels this holds from index 9 on.
    if (currentLevel + 1 >= static_cast<int>(levels.size())) shown->LastLevel();
}

void GameController::NextLevel() {
    ButtonSound::PlayYes();
    const int count = static_cast<int>(levels.size());
    if (currentLevel + 1 < count) {
        currentLevel = std::min(currentLevel + 1, count - 1);
        // The reload brings back the same scene, whose Start reads the level from the store, so it
        // must be written first.
        MyPlayerPrefs::SetValue(V::CurrentLevel, currentLevel);
        ReloadOrMap();
    } else {
        MyPlayerPrefs::SetValue(V::IsOutroAvaliable, true);
        engine::SceneManager::LoadScene("Outro");
    }
}

// Takes the price off the balance and counts it for a pause refund. The caller adds the
// ReturnMoney entry and holds the Batch around both. A refusal changes no coins; the button shakes
// only when money is short, not when the booster is already there.
bool GameController::Buy(int price, bool alreadyThere, engine::GameObject* button) {
    if (boostersClosed_) return false;
    const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
    if (alreadyThere || balance < price) {
        PlayEffect(&SFXLibrary::noSFX);
        if (!alreadyThere) Shaker::Shake(button);
        return false;
    }
    PlayEffect(&SFXLibrary::buySFX);
    boughtForAttempt_ += price;
    MyPlayerPrefs::SetValue(V::Balance, balance - price);
    if (lblBalance) lblBalance->SetText(std::to_string(balance - price));
    return true;
}

void GameController::Shield() {
    MyPlayerPrefs::Batch purchase;  // the price and its refund entry land together
    // Tested in this order so that nothing is charged when there is no worm to carry the shield.
    if (!worm || !Buy(Settings::shieldPrice, worm->withShield, btnShield.get())) return;
    worm->Shield(true);
    if (btnShield) btnShield->SetActive(false);
    const int held = MyPlayerPrefs::GetValue(V::ReturnMoney, 0);
    MyPlayerPrefs::SetValue(V::ReturnMoney, CappedSum(held, Settings::shieldPrice));
    CoinLedger::Record("shield", -Settings::shieldPrice, static_cast<int64_t>(CappedSum(held, Settings::shieldPrice)) - held);
}

void GameController::Tank() {
    MyPlayerPrefs::Batch purchase;  // the price and its refund entry land together
    // The tank's object being active is what marks it as already there.
    if (!tank || !Buy(Settings::tankPrice, tank->gameObject()->activeSelf(), btnTank.get())) return;
    tank->Apply();
    if (btnTank) btnTank->SetActive(false);
    const int held = MyPlayerPrefs::GetValue(V::ReturnMoney, 0);
    MyPlayerPrefs::SetValue(V::ReturnMoney, CappedSum(held, Settings::tankPrice));
    CoinLedger::Record("tank", -Settings::tankPrice, static_cast<int64_t>(CappedSum(held, Settings::tankPrice)) - held);
}

void GameController::ApplySkin(const Shop::Skin* skin) {
    if (worm) worm->Applyskin(skin);
}

// signRequests is both the number of open requests and the index of the next sign. Two calls light
// signs 0 and 1, and one HideSign puts out 1. Requests beyond the list light nothing but are still
// counted, so their later HideSign calls leave the lit signs alone.
void GameController::ShowSign() {
    engine::Log::Info("Show sign " + std::to_string(signRequests));
    if (signRequests >= 0 && signRequests < static_cast<int>(stoneSigns.size()))
        if (auto& sign = stoneSigns[static_cast<size_t>(signRequests)]) sign->SetActive(true);
    ++signRequests;
}

void GameController::HideSign() {
    engine::Log::Info("Hide sign " + std::to_string(signRequests));
    // Lowered before the lookup, since ShowSign raised it after lighting: the last sign lit is at
    // the new value.
    --signRequests;
    if (signRequests >= 0 && signRequests < static_cast<int>(stoneSigns.size()))
        if (auto& sign = stoneSigns[static_cast<size_t>(signRequests)]) sign->SetActive(false);
}

// ---- video offers, owed ads and analytics

void GameController::OffersOnStart() {
    if (offerBoosterPanel) offerBoosterPanel->SetActive(false);
    deathSeries = MyPlayerPrefs::GetValue(V::DeathSeries, 0);
    const bool owed = MyPlayerPrefs::GetValue(V::ShowAd, false);
    // The series counts deaths in a row on one level; a change of level or an owed ad starts it
    // again from 0.
    if (owed || currentLevel != prevLevel) {
        deathSeries = 0;
        MyPlayerPrefs::SetValue(V::DeathSeries, 0);
    }
    if (owed) {
        // The debt is cleared first: the ad may not show, and it must not be owed for ever.
        MyPlayerPrefs::SetValue(V::ShowAd, false);
        AdsController::TryToShowLargeBanner(true);
    }
    if (deathSeries >= numDeathForBooster) OfferBooster();
}

void GameController::OfferBooster() {
    if (!AdsController::IsAdReady(AdsProvider::AdType::unskipablevideo)) return;  // tried again at the next start
    // The shield comes up in about 70 of 100 offers. The choice is kept only as the picture shown,
    // which BoosterForAd reads back.
    const bool shield = engine::Random::Range(0, 100) < 70;
    if (offeredBoosterImage) offeredBoosterImage->SetSprite(shield ? offeredShield : offeredTank);
    if (offerBoosterPanel) offerBoosterPanel->SetActive(true);
    deathSeries = 0;
    MyPlayerPrefs::SetValue(V::DeathSeries, 0);
}

void GameController::BoosterForAd() {
    ButtonSound::PlayYes();
    // Without an image to read the choice from, the shield is given.
    const bool shield = !offeredBoosterImage || offeredBoosterImage->sprite() == offeredShield;
    // The callback may run after the level has been left, so it holds a Ref it can test instead of
    // a bare this.
    engine::Ref<GameController> self(this);
    AdsController::ShowAd(AdsProvider::AdType::unskipablevideo, [self, shield](bool watched) {
        if (!watched) {
            // The debt needs only the store, so it is written before self is tested and is kept
            // even if the level is gone. OffersOnStart settles it at the next start.
            MyPlayerPrefs::SetValue(V::ShowAd, true);
            return;
        }
        if (!self) return;  // the level is gone; a booster has nowhere to go
        // Free: nothing goes into ReturnMoney.
        if (shield) {
            if (self->worm) self->worm->Shield(true);
            if (self->btnShield) self->btnShield->SetActive(false);
        } else {
            if (self->tank) self->tank->Apply();
            if (self->btnTank) self->btnTank->SetActive(false);
        }
    });
    if (offerBoosterPanel) offerBoosterPanel->SetActive(false);
}

// Turning the offer down leaves the same debt as breaking off the video.
void GameController::RefuseBoosterForAd() { MyPlayerPrefs::SetValue(V::ShowAd, true); }

void GameController::OffersOnDeath() {
    Analytics::SendEvent("WormDeath", {"LevelNum", currentLevel});
    // Raised before the comparison below: with numDeathForBooster at 3, the first and second
    // deaths reach WormDead and the third does not.
    ++deathSeries;
    MyPlayerPrefs::SetValue(V::DeathSeries, deathSeries);
    // The death that reaches the offer is not counted towards an interstitial.
    if (deathSeries < numDeathForBooster) AdsOnDeath::Instance()->WormDead();
}

void GameController::OffersOnFinish(bool wasPassedBefore) {
    if (!wasPassedBefore) Analytics::SendEvent("LevelPassed", {"LevelNum", currentLevel});
}
