/*
 * Runs the waiting screen from the first press to the race lobby. Play swaps the panels, starts a
 * held-back load of scene 1 and asks LeaderBoard for opponents; each one found comes back through
 * OnFoundNewPlayer, which updates the label and lets the load finish at the fifteenth. ao_ ties
 * the steps together, as the guard against a second search and as the load to release.
 */
#include "game/leaderboard/FirstScene.h"

#include "engine/core/Log.h"
#include "game/leaderboard/LeaderBoard.h"

namespace leaderboard {

namespace {
constexpr const char* kWaiting = "Waiting for other players... \t\t";
}

void FirstScene::Awake() { engine::SceneManager::sceneLoaded().AddListener(this, &FirstScene::OnSceneLoaded); }

void FirstScene::Start() {
    if (LeaderBoard* lb = LeaderBoard::instance) lb->ReportUnreportedScore();
    else engine::Log::Error("Waiting screen without a leaderboard client: points left from an earlier run stay unreported");
}

void FirstScene::SetSearching(const std::string& text) {
    if (engine::ui::Text* t = lblSearching.get()) t->SetText(text);
}

void FirstScene::Play() {
    // One search per visit: a second press would start a second load.
    if (ao_) return;
    if (engine::GameObject* o = pnlMain.get()) o->SetActive(false);
    if (engine::GameObject* o = pnlBests.get()) o->SetActive(false);
    if (engine::GameObject* o = pnlLoading.get()) o->SetActive(true);
    ao_ = engine::SceneManager::LoadSceneAsync(engine::SceneManager::NameOf(1));
    // Must come before the search and the fallback below: the fallback calls OnFoundNewPlayer at
    // once, and a false set after it would undo the release and hold the scene back.
    ao_->allowSceneActivation = false;
    SetSearching(std::string(kWaiting) + "1/16");
    if (LeaderBoard* lb = LeaderBoard::instance) {
        // The search runs on the LeaderBoard, which is kept across scene loads and can outlive
        // this screen, so the reference is checked at each call.
        lb->SearchOtherPlayers(kOpponents, [self = engine::Ref<FirstScene>(this)](int c) {
            if (FirstScene* s = self.get()) s->OnFoundNewPlayer(c);
        });
    } else {
        engine::Log::Error("Waiting screen without a leaderboard client: no opponents to wait for");
        OnFoundNewPlayer(kOpponents);
    }
}

void FirstScene::OnFoundNewPlayer(int count) {
    engine::Log::Info("Found " + std::to_string(count) + "/16");
    // The player fills one of the 16 places, so 3 opponents found show as 4/16.
    SetSearching(std::string(kWaiting) + std::to_string(count + 1) + "/16");
    if (count > kOpponents - 1) {
        if (ao_) ao_->allowSceneActivation = true;
        SetSearching("Starting");
    }
}

void FirstScene::OnSceneLoaded(engine::Scene&) {
    if (engine::GameObject* o = pnlLoading.get()) o->SetActive(false);
}

}  // namespace leaderboard
