#pragma once
// One race in the scene "MultiplayerLevel": the player's worm against a computer-steered worm
// named after a simulated online opponent, over a track the spawner built. The race costs a life;
// both worms walk onto the start line, the countdown releases them and the hazards together, a
// worm that dies is put back five units, and first place at the flag pays Settings'
// multiplayerReward, which a rewarded video can double. The menu (pause and result) never stops
// the race.
//
// The scene gives it an earlier start than the bots (game/scenes/StartOrder.cpp): the error level
// and speed it draws must reach the first bot before that bot starts. The spawner starts earlier
// still, so the obstacles gathered here are the track's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

class CountDown;
class Obstacle;
class Progress;
class Worm;
class WormBot;
struct PseudoUser;

class MultiplayerLevel : public engine::Component {
public:
    static constexpr const char* kOpponentKey = "Opponent";            // plain entries, no checksum
    static constexpr const char* kOpponentScoreKey = "OpponentScore";
    static constexpr const char* kDefaultOpponent = "Master";
    static constexpr int kDefaultOpponentScore = 10000;
    static constexpr float kMenuDelay = 3;       // seconds from the player's finish to the menu
    static constexpr float kRevivalBack = 5;     // world units a dead worm is put back
    static constexpr float kBlinkSeconds = 2;

    // Designer-set.
    engine::Ref<Worm> player;
    std::vector<engine::Ref<WormBot>> bots;  // the first is the opponent shown
    engine::Ref<CountDown> countDown;
    engine::AudioClipPtr music;
    engine::Ref<Progress> progress;
    engine::Ref<engine::ui::Text> lblPlace, lblDeath, lblDeathEnemy;
    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::GameObject> menu;
    engine::Ref<engine::ui::Text> lblCongrats, lblNextTimeLucky, lblPrize, lblPrize2;
    engine::Ref<engine::GameObject> btnX2;
    engine::Ref<engine::GameObject> btnPause;

    // The rewarded video behind X2, bound by the scene to the ads facade: whether one is ready,
    // and show it with a callback that reports whether it was watched to the end.
    std::function<bool()> isAdReady;
    std::function<void(std::function<void(bool)>)> showAd;

    // Raised once, when the player reaches the flag (checks and tests follow the race by it).
    engine::Event<> playerFinished;

    void Start() override;
    void Update() override;

    void StartGame();
    void OnWormDeath(Worm* worm);
    void WormFinished(Worm* worm);
    void ShowMenu();
    void CloseMenu();
    void Exit();
    void Restart();
    void X2();

    engine::Routine Intro();
    engine::Routine WormDown(Worm* worm);

    bool isFinished() const { return finished; }
    bool started() const { return raceStarted; }
    bool won() const { return finished && finishPlace == 1; }
    int32_t deaths() const { return numDeath; }
    int32_t enemyDeaths() const { return numDeathEnemy; }
    float raceTime() const { return raceTime_; }  // seconds of game time from the start signal

private:
    void OnRematchUsers(const std::vector<PseudoUser>& users);

    std::vector<engine::Ref<Obstacle>> obstacles;
    int32_t numDeath = 0;
    int32_t numDeathEnemy = 0;
    int32_t cnt = 0;
    int32_t finishPlace = 0;
    bool finished = false;
    bool raceStarted = false;
    bool doubled = false;
    float raceTime_ = 0;
};
