#pragma once
// The level's start menu: level number, lives, deaths, best and star time, the coin balance and,
// when the zone changed since the banner last showed, the zone banner. The player's first tap that
// arrives at least 0.2 s after the menu appeared starts play; the menu's panels then slide away.
// Keys do the same: a step key or Enter starts, Esc returns to the map.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/IMenu.h"

class GameController;

class InGameMenu : public VexoTools::Common::IMenu {
public:
    static constexpr float kIgnoreTapsFor = 0.2f;   // seconds of game time after the menu starts
    static constexpr float kSlideSpeed = 300;       // reference units per second
    static constexpr float kSlideDistance = 300;
    static constexpr float kBannerHold = 1;         // seconds before the banner fades (over 1 s)

    // Designer-set.
    engine::Ref<GameController> gameController;
    engine::Ref<engine::GameObject> startTouch;     // the full-screen tap area
    engine::Ref<engine::ui::RectTransform> topPanel, bottomPanel, middlePanel;
    engine::Ref<engine::GameObject> startGamePanel;
    engine::Ref<engine::ui::Text> lblLevelNum, lblLives, lblDeath, lblYourTime, lblStarTime, lblBalance;
    engine::Ref<engine::GameObject> zoneIcon;
    engine::Ref<engine::ui::Image> imgZoneIcon;
    engine::Ref<engine::ui::Text> lblZoneName;
    std::vector<std::string> zones;       // banner sprite per zone
    std::vector<std::string> zonesNames;  // banner text per zone

    float startTime = 0;  // game time when the menu started

    void Start() override;
    // Keys while the menu waits: a step key (Space, Up) or Enter starts as a tap does, Esc goes
    // back to the map (boosters bought here are then refunded by the map).
    void Update() override;
    void SetData(int levelNum, int lives, int death, int bestTime, int starTime);
    void StartPlaying();

private:
    engine::Routine ZoneBanner(int zone);
    engine::Routine SlidePanels();
};
