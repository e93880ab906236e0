/*
 * Shows the level's numbers while the menu waits and turns an accepted tap or key into the start
 * of play. Start lays out the panels and notes the time that StartPlaying measures from; SetData
 * fills the labels and may launch the zone banner. An active startTouch doubles as the waiting
 * state: hiding it ends key handling in Update.
 */
#include "game/play/InGameMenu.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/play/GameController.h"
#include "game/play/SecondsToTime.h"

using V = MyPlayerPrefs::Variables;

void InGameMenu::Start() {
    startTime = engine::Time::time();
    if (lblBalance) lblBalance->SetText(std::to_string(MyPlayerPrefs::GetValue(V::Balance, 0)));
    if (middlePanel) middlePanel->gameObject()->SetActive(true);
    if (startTouch) startTouch->SetActive(true);
    if (topPanel) topPanel->SetAnchoredPosition({0, 0});
    if (bottomPanel) bottomPanel->SetAnchoredPosition({0, 0});
}

void InGameMenu::Update() {
    if (!startTouch || !startTouch->activeInHierarchy()) return;  // play has started
    if (engine::Input::GetKeyDown("escape")) {
        startTouch->SetActive(false);  // leaving: no start while the map loads
        if (gameController) gameController->MainMenu();
        return;
    }
    if (engine::Input::pressFromKey() || engine::Input::GetKeyDown("return") || engine::Input::GetKeyDown("keypad enter"))
        StartPlaying();
}

// Reads levelZone from the controller, so that must be set before this call. Without a controller
// the labels are still filled, but no banner runs.
void InGameMenu::SetData(int levelNum, int lives, int death, int bestTime, int starTime) {
    if (lblYourTime) lblYourTime->SetText(SecondsToTime::Convert(bestTime));
    if (lblStarTime) lblStarTime->SetText(SecondsToTime::Convert(starTime));
    if (lblLevelNum) lblLevelNum->SetText("LEVEL " + std::to_string(levelNum));
    if (lblLives) lblLives->SetText(std::to_string(lives));
    if (lblDeath) lblDeath->SetText(std::to_string(death));
    if (!gameController) return;
    const int zone = gameController->levelZone;
    // With nothing stored, the default -1 differs from zone 0, so a first visit shows the banner
    // too. Storing the zone at once keeps a reload in the same zone from repeating it.
    if (zone != MyPlayerPrefs::GetValue(V::LastSelectedZone, -1)) {
        MyPlayerPrefs::SetValue(V::LastSelectedZone, zone);
        StartCoroutine(ZoneBanner(zone));
    }
}

engine::Routine InGameMenu::ZoneBanner(int zone) {
    if (!zoneIcon) co_return;
    zoneIcon->SetActive(true);
    // A zone without a banner picture or name keeps what the designer put there.
    if (imgZoneIcon && zone >= 0 && zone < static_cast<int>(zones.size())) imgZoneIcon->SetSprite(zones[zone]);
    if (lblZoneName && zone >= 0 && zone < static_cast<int>(zonesNames.size())) lblZoneName->SetText(zonesNames[zone]);
    auto paint = [this](float alpha) {
        for (auto* g : zoneIcon->GetComponentsInChildren<engine::ui::Graphic>(true)) g->color = {1, 1, 1, alpha};
    };
    float alpha = 1;
    paint(alpha);
    co_await engine::Seconds{kBannerHold};
    for (;;) {
        // The clamp makes the last paint exactly 0: with 0.4 s frames alpha runs 1, 0.6, 0.2, 0.
        alpha = std::max(0.0f, alpha - engine::Time::deltaTime());
        paint(alpha);
        if (alpha <= 0) break;
        co_await engine::NextFrame{};
    }
    zoneIcon->SetActive(false);
}

void InGameMenu::StartPlaying() {
    // With startTime 10, a press at 10.1 is dropped and one at 10.3 starts play.
    if (engine::Time::time() - startTime < kIgnoreTapsFor) return;
    if (startGamePanel) startGamePanel->SetActive(false);
    StartCoroutine(SlidePanels());
    if (gameController) gameController->StartPlaying();
}

engine::Routine InGameMenu::SlidePanels() {
    if (middlePanel) middlePanel->gameObject()->SetActive(false);
    if (startTouch) startTouch->SetActive(false);
    float y = 0;
    // At 60 frames a second y grows by 5 a frame, about one second in all; the last step may end
    // past 300.
    while (y < kSlideDistance) {
        y += engine::Time::deltaTime() * kSlideSpeed;
        if (topPanel) topPanel->SetAnchoredPosition({0, y});
        if (bottomPanel) bottomPanel->SetAnchoredPosition({0, -y});
        co_await engine::NextFrame{};
    }
}
