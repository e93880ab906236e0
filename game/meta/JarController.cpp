/*
 * Runs the prize jars: a free one, reward 0, that refills on a timer, and others bought with
 * coins. ShowTakePrizePanel picks the reward and notes its price, OpenJar then charges it and pays
 * out, and the end of the opening animation closes the panel. While the free jar counts down,
 * Update keeps calling CheckNewJar until JarReady; a watched ad gets there at once. The stored
 * time and flag carry the countdown over between visits.
 */
#include "game/meta/JarController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/WallClock.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/CappedSum.h"
#include "game/core/CoinLedger.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/meta/LocalTimeStamp.h"

using V = MyPlayerPrefs::Variables;
using std::chrono::system_clock;

namespace {

// Takes a pointer to member, so the clip is looked up only once the library is known to exist;
// without a library no sound plays.
void PlayEffect(engine::AudioClipPtr SFXLibrary::*clip) {
    if (SFXLibrary* lib = SFXLibrary::instance) SFXPlayer::Instance()->Play(lib->*clip, false, false, 1);
}

// One countdown component: "00" when negative, two digits below 10.
std::string TwoDigits(long long n) {
    if (n < 0) return "00";
    std::string text = std::to_string(n);
    if (n < 10) text.insert(text.begin(), '0');
    return text;
}

// "x" and the amount (built in place: GCC 12 warns falsely on a literal plus a number's text).
std::string Times(int n) {
    std::string text = std::to_string(n);
    text.insert(text.begin(), 'x');
    return text;
}

// Switches a game object directly, and any other part through the object that holds it. An unset
// part is skipped.
template <class T>
void Show(const engine::Ref<T>& part, bool on) {
    if (!part) return;
    if constexpr (std::is_same_v<T, engine::GameObject>) part->SetActive(on);
    else part->gameObject()->SetActive(on);
}

}  // namespace

void JarController::Start() {
    if (jar) jar->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &JarController::OnJarEvent);
    jarAvaliable = MyPlayerPrefs::GetValue(V::IsJarAvaliable, true);
    // Before the map has been shown the jar is ready whatever the stored flag says.
    if (!MyPlayerPrefs::GetValue(V::IsMapShowed, false) || jarAvaliable) {
        JarReady();
        return;
    }
    const auto now = engine::WallClock::Now();
    // The fallback refill time, a full wait from now, used when no time is stored or the stored
    // one does not parse.
    const auto refill = std::chrono::floor<std::chrono::seconds>(now) + std::chrono::minutes(nextJarTime);
    std::string text;
    if (MyPlayerPrefs::HasKey(V::NewJarTime)) {
        text = MyPlayerPrefs::GetValue(V::NewJarTime, std::string{});
    } else {
        text = LocalTimeStamp::Format(refill);
        MyPlayerPrefs::SetValue(V::NewJarTime, text);
    }
    // A damaged entry reads as the empty text, which does not parse either: the hour restarts
    // from now, and the entry is left for the next opening to replace.
    newJarTimer = LocalTimeStamp::Parse(text).value_or(refill);
    // Checked at once, so a jar whose time ran out while the player was away is ready without
    // waiting for a frame.
    CheckNewJar();
}

void JarController::Update() {
    if (!jarAvaliable) CheckNewJar();
}

void JarController::CheckNewJar() {
    // Each side in seconds first: two far-apart clock values would not fit the clock's own ticks.
    using Secs = std::chrono::duration<double>;
    const double span = Secs(newJarTimer.time_since_epoch()).count() - Secs(engine::WallClock::Now().time_since_epoch()).count();
    // 125.9 seconds left becomes 125 and shows as "02:05". Once the time has passed the parts are
    // zero or negative, and TwoDigits turns both into "00".
    const long long whole = static_cast<long long>(std::trunc(span));  // components truncate towards zero
    if (lblTimer) lblTimer->SetText(TwoDigits(whole / 60 % 60) + ":" + TwoDigits(whole % 60));
    // Tested on the unrounded span, so the jar does not become ready during the last fraction of a
    // second, when the label already reads "00:00".
    if (span <= 0) JarReady();
}

// Also stores the flag, so the next Start skips the countdown.
void JarController::JarReady() {
    engine::Log::Info("New Jar");
    jarAvaliable = true;
    if (lblTimer) lblTimer->SetText(kFreeText);
    MyPlayerPrefs::SetValue(V::IsJarAvaliable, true);
    if (jarIcon) jarIcon->SetEnabled(true);
}

void JarController::ShowTakePrizePanel(int kind) {
    engine::Log::Info("show " + std::to_string(kind) + " " + (jarAvaliable ? "True" : "False"));
    if (rewards.empty()) return;
    // The readiness check applies to the kind that would open: an index out of the list stands
    // for the free jar, so it must not open the free jar while that counts down.
    const int index = kind < 0 || kind >= static_cast<int>(rewards.size()) ? 0 : kind;
    // Only the free jar waits for the timer. The offer to open it now appears only when an ad is
    // reported ready; otherwise the press does nothing.
    if (index == 0 && !jarAvaliable) {
        if (isRewardedReady && isRewardedReady()) Show(openJarNowPanel, true);
        return;
    }
    currReward = rewards[static_cast<size_t>(index)];
    const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
    // A refused purchase leaves priceDue and reward as they were, but currReward has already
    // changed.
    if (balance < currReward.price) {
        ButtonSound::PlayNo();
        return;
    }
    if (currReward.price > 0) PlayEffect(&SFXLibrary::buySFX);
    else ButtonSound::PlayYes();
    // Only noted here; OpenJar takes it from the stored balance. A negative price counts as free.
    priceDue = std::max(currReward.price, 0);
    // A preview of what will be left: a balance of 300 and a price of 100 show 200 while 300 is
    // still stored.
    if (lblBalance) lblBalance->SetText(std::to_string(CappedSum(balance, -priceDue)));
    reward = index;

    Show(btnOpenJar, true);
    Show(takePrizePanel, true);
    if (jar) jar->Play(currReward.standAnim);
}

// Relies on currReward, reward and priceDue from ShowTakePrizePanel, which must come first.
void JarController::OpenJar() {
    PlayEffect(&SFXLibrary::openJar);
    Show(btnOpenJar, false);
    if (jar) jar->Play(currReward.openAnim);
    if (prize) prize->Play(kAppearState);
    if (jarIcon) jarIcon->SetEnabled(false);
    // Cleared for bought jars too, but they leave newJarTimer alone, so if that time has already
    // passed the next Update makes the free jar ready again.
    jarAvaliable = false;

    // A negative amount in the reward asks for a random one. It is drawn once, so the stored prize
    // and the label agree.
    const int lives = currReward.lives < 0 ? engine::Random::Range(1, 6) : currReward.lives;
    const int coins = currReward.coins < 0 ? engine::Random::Range(5, 11) : currReward.coins;
    int balance = 0;
    {
        MyPlayerPrefs::Batch opening;  // the price, the prizes and the refill time land together
        if (reward == 0) {
            newJarTimer = std::chrono::floor<std::chrono::seconds>(engine::WallClock::Now()) + std::chrono::minutes(nextJarTime);
            MyPlayerPrefs::SetValue(V::NewJarTime, LocalTimeStamp::Format(newJarTimer));
            MyPlayerPrefs::SetValue(V::IsJarAvaliable, false);
        }
        // An amount of kInfiniteLives or more is a marker and not a count, so it is not added to
        // the stored lives.
        if (lives < kInfiniteLives)
            MyPlayerPrefs::SetValue(V::Lives, CappedSum(MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives), lives));
        const int before = MyPlayerPrefs::GetValue(V::Balance, 0);
        // Price first, then prize: 300 with a price of 100 and 7 coins becomes 207.
        balance = CappedSum(CappedSum(before, -priceDue), coins);
        // Cleared once charged, so the same price is not taken again.
        priceDue = 0;
        MyPlayerPrefs::SetValue(V::Balance, balance);
        // The ledger gets the net change, -93 in that example, widened before subtracting so it
        // cannot overflow an int.
        CoinLedger::Record("jar", static_cast<int64_t>(balance) - before);
    }

    if (lblCoinsPrize) lblCoinsPrize->SetText(Times(coins));
    Show(lblCoinsPrize, coins != 0);
    if (lblLivesPrize) lblLivesPrize->SetText(Times(lives));
    Show(lblLivesPrize, lives != 0);
    Show(imgInfinity, false);
    // Runs after the normal labels are set, swapping the number for the infinity picture.
    if (lives >= kInfiniteLives) {
        Show(imgInfinity, true);
        if (lblLivesPrize) lblLivesPrize->SetText("");
    }
    if (lblBalance) lblBalance->SetText(std::to_string(balance));
}

// The standing animation raises loop events too, so the name is compared and only the end of the
// opening one hides the panel. The index is checked first because it comes from the reward's data.
void JarController::OnJarEvent(const engine::AnimationEvent& e) {
    if (!jar) return;
    const auto& names = jar->animationNames();
    const int open = currReward.openAnim;
    if (open >= 0 && open < static_cast<int>(names.size()) && e.animationName == names[static_cast<size_t>(open)])
        Show(takePrizePanel, false);
}

void JarController::OpenJarNow() {
    // Set before the ad is requested, so an answer that arrives during the call is still accepted.
    waitingForAd = true;
    if (!showRewarded) return;
    // The answer may come much later, so the callback holds a Ref and tests it before calling
    // back.
    showRewarded([self = engine::Ref<JarController>(this)](bool watched) {
        if (self) self->OnRewardedVideo(watched);
    });
}

void JarController::OnRewardedVideo(bool watched) {
    // Accepts one answer per request; a repeated or unrequested one gives no jar.
    if (!waitingForAd) return;
    waitingForAd = false;
    if (!watched) return;
    Show(openJarNowPanel, false);
    // Must come before the panel call, which would otherwise find the free jar still counting down
    // and offer the ad again.
    JarReady();
    ShowTakePrizePanel(0);
}
