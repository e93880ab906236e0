#pragma once
// The prize jar on the level map: jar kinds that pay lives and coins. Kind 0 is the free jar,
// which refills an hour of wall-clock time after it was opened; the others cost coins. A jar
// button shows its kind's panel (its price is paid when the jar opens); the panel's open button plays the jar's open
// animation and credits the prize at once, and the panel closes when that animation ends. While
// the free jar counts down, a rewarded video may open it early.
//
// The free jar's refill moment is stored as `NewJarTime` in the local time-stamp form the lives
// use, so the countdown survives restarts; the label shows its minutes and seconds only. All
// times come from the settable wall clock. An opening writes its prize and the free jar's state
// in one batch.
//
// The rewarded video is reached through two functions the scene's wiring sets: whether one is
// ready, and showing one with a callback (true once its reward is earned, false when closed early,
// never called when nothing could be shown). Unset, no video is ever ready.
#include <chrono>
#include <functional>
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class JarController : public engine::Component {
public:
    // One jar kind.
    struct JarReward {
        int lives = 0;      // negative: a random 1..5; 10000 or more shows infinity and adds none
        int coins = 0;      // negative: a random 5..10
        int standAnim = 0;  // jar armature animation played when the panel opens
        int openAnim = 0;   // ... and when the jar opens
        int price = 0;      // coins; 0 or below opens with a tap sound instead of the purchase sound
    };

    static constexpr int kInfiniteLives = 10000;
    static constexpr const char* kAppearState = "Appear";
    static constexpr const char* kFreeText = "FREE";

    // Designer-set.
    engine::Ref<engine::Animator> jarIcon;  // animates while a free jar is ready
    engine::Ref<engine::GameObject> btnOpenJar;
    engine::Ref<engine::ui::Text> lblTimer;  // "mm:ss" or "FREE"
    engine::Ref<engine::GameObject> takePrizePanel;
    engine::Ref<engine::Armature> jar;
    engine::Ref<engine::Animator> prize;
    engine::Ref<engine::ui::Text> lblLivesPrize, lblCoinsPrize;
    engine::Ref<engine::ui::Image> imgInfinity;
    engine::Ref<engine::ui::Text> lblBalance;
    std::vector<JarReward> rewards;  // index 0 is the free jar
    int reward = 0;                  // kind in the panel
    engine::Ref<engine::GameObject> openJarNowPanel;
    std::function<bool()> isRewardedReady;
    std::function<void(std::function<void(bool)>)> showRewarded;

    void Start() override;
    void Update() override;

    void ShowTakePrizePanel(int kind);  // jar buttons
    void OpenJar();                     // the panel's open button
    void OpenJarNow();                  // the rewarded-video offer
    void CheckNewJar();
    void JarReady();

    bool jarAvaliableNow() const { return jarAvaliable; }
    std::chrono::system_clock::time_point newJarTime() const { return newJarTimer; }

private:
    void OnJarEvent(const engine::AnimationEvent& e);
    void OnRewardedVideo(bool watched);

    std::chrono::system_clock::time_point newJarTimer{};  // in the past until a free jar is opened
    int nextJarTime = 60;                                 // minutes
    bool jarAvaliable = true;
    JarReward currReward;
    // The price of the jar in the panel, owed until it opens: it is paid in the opening's own
    // transaction, so a game closed with the panel up has paid nothing.
    int priceDue = 0;
    bool waitingForAd = false;
};
