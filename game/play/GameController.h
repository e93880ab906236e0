#pragma once
// Runs one story level from scene start to death or flag. At start it reads the player's progress
// from the store, has the chosen level built, picks the zone's music and fills the start menu.
// The start menu's first accepted tap switches the obstacles on and, 0.01 s later, gives the player
// the worm and starts the clock. A death costs a life and reloads the level 2 s later (the map when
// no life is left); the flag records best time, star, unlock and reward and shows a win menu 1 s
// later. It also sells the two boosters for coins and counts the rolling rocks' warning signs.
//
// Around that flow it offers a free booster for a rewarded video after five deaths in a row on one
// level, shows the full-screen ad owed by a refused or unfinished video at the next start, counts
// deaths towards an interstitial and reports deaths and first finishes to analytics.
//
// All per-run state comes from the store: every reload makes a fresh controller.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/LevelData.h"
#include "game/meta/Shop.h"

class Worm;
class Tank;
class InGameMenu;
class WinMenu;
class LevelGenerator;
class Progress;

class GameController : public engine::Component {
public:
    static constexpr float kLetsWormDelay = 0.01f;    // seconds after StartPlaying
    static constexpr float kRestartDelay = 2;         // seconds after a death
    static constexpr float kWinMenuDelay = 1;         // seconds after the finish

    static inline GameController* instance = nullptr;

    // Designer-set.
    engine::Ref<Worm> worm;
    engine::Ref<::Tank> tank;                // inactive until bought
    engine::Ref<engine::ui::Text> lblTimer;    // optional
    engine::Ref<InGameMenu> startMenu;
    engine::Ref<WinMenu> winMenu, winMenuStar;
    engine::Ref<LevelGenerator> generator;
    std::vector<std::shared_ptr<LevelData>> levels;  // map order; the level index is the position
    bool testLevel = false;                // keep the generator's own level description
    engine::Ref<Progress> progress;
    std::vector<engine::AudioClipPtr> music;  // one per zone
    engine::Ref<engine::ui::Text> lblBalance;
    std::vector<engine::Ref<engine::GameObject>> stoneSigns;
    engine::Ref<engine::GameObject> blackPanel;
    engine::Ref<engine::GameObject> btnShield, btnTank;
    engine::Ref<engine::GameObject> assistMark;  // shown while assist slows the game
    engine::Ref<engine::ui::Text> lblAssist;
    // The booster offer for a rewarded video.
    int numDeathForBooster = 5;                        // death series that triggers the offer
    engine::Ref<engine::GameObject> offerBoosterPanel;
    engine::Ref<engine::ui::Image> offeredBoosterImage;  // shows which booster is offered
    std::shared_ptr<const engine::Sprite> offeredShield, offeredTank;

    // State.
    float time = 0;        // seconds of play, scaled game time
    bool playing = false;
    int currentLevel = 0;
    int prevLevel = 0;
    int levelZone = 0;
    int prevBestTime = -1;
    int signRequests = 0;
    // Game speed in percent, read from the settings at start; below 100 the run keeps no best
    // time and no star (the level still passes and opens the next).
    int assistPercent = 100;
    bool assisted() const { return assistPercent < 100; }
    int deathSeries = 0;   // deaths in a row on this level since the last offer

    // For observers of the run (replays, tools): raised after the controller's own bookkeeping.
    engine::Event<> levelFinished;
    engine::Event<> wormDied;
    engine::Event<> startHooksDone;  // at start, after the offers and owed ads, before the level is built

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartPlaying();
    void LetsWorm();
    void OnWormDeath();
    void RestartOnDeath();
    void Finish();
    void ShowWinMenu();
    void NextLevel();
    void Restart();
    void MainMenu();
    void Shield();
    void Tank();
    void ApplySkin(const Shop::Skin* skin);
    void ShowSign();
    void HideSign();
    void BoosterForAd();        // the offer's accept button
    void RefuseBoosterForAd();  // the offer's refuse button: an ad is owed at the next start

    // Leaving an attempt from the pause panel: no life is spent and it counts as no death; the
    // boosters bought for it are refunded (Map: by the map, as when leaving from the start menu;
    // Restart: at once, since the next attempt's start would void a pending refund).
    enum class Leave { Restart, Map };
    void LeaveAttempt(Leave where);
    // Play runs: started, not dead, not finished.
    bool InPlay() const;

    // The level being played: the generator's description.
    const LevelData* level() const;

private:
    std::string LevelKey() const { return std::to_string(currentLevel); }
    bool Buy(int price, bool alreadyThere, engine::GameObject* button);
    void ReloadOrMap();
    void OffersOnStart();
    void OffersOnDeath();
    void OffersOnFinish(bool wasPassedBefore);
    void OfferBooster();

    bool boostersClosed_ = false;  // play has started: the booster buttons take no purchase
    int boughtForAttempt_ = 0;     // coins spent on boosters for this attempt
    bool scaledTime_ = false;      // this controller set the assist time scale
    bool dead_ = false;
    int timerShown_ = -1;          // the whole seconds lblTimer shows; none yet
};
