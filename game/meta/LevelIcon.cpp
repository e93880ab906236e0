/*
 * Turns the stored progress of one level into a picture, a best-time badge and the flag canPlay_
 * when the icon starts, then uses that flag on each tap. A tap on an opened level stores its index
 * and loads the game scene if a life is left; with no life it asks the parent map for its no-lives
 * panel. A closed level only shakes and sounds a refusal.
 */
#include "game/meta/LevelIcon.h"

#include "engine/core/GameObject.h"
#include "game/audio/ButtonSound.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"
#include "game/core/Settings.h"
#include "game/core/Shaker.h"
#include "game/meta/LevelSelect.h"
#include "game/meta/LivesRecoverer.h"
#include "game/play/SecondsToTime.h"

using V = MyPlayerPrefs::Variables;

void LevelIcon::Start() {
    levelSelect_ = gameObject()->GetComponentInParent<LevelSelect>();
    const std::string key = std::to_string(level);

    // The dancing worm stands on the current level and covers its number.
    if (level == MyPlayerPrefs::GetValue(V::CurrentLevel, 0) && levelNum) levelNum->gameObject()->SetActive(false);

    const int bestTime = MyPlayerPrefs::GetValue(V::BestTime, -1, key);
    if (bestTime >= 1 && lblTime) lblTime->SetText(SecondsToTime::Convert(bestTime));

    // Both writes must come before the IsLevelOpened read below, so that this same Start already
    // shows the level as opened.
    if (Settings::isDebugBuild) MyPlayerPrefs::SetValue(V::IsLevelOpened, true, key);
    if (level == 0) MyPlayerPrefs::SetValue(V::IsLevelOpened, true, "0");

    if (imgTime) imgTime->gameObject()->SetActive(true);
    canPlay_ = true;

    auto show = [this](const std::string& sprite) {
        if (img) img->SetSprite(sprite);
    };
    if (!MyPlayerPrefs::GetValue(V::IsLevelOpened, false, key)) {
        show(unstarted);
        if (imgTime) imgTime->gameObject()->SetActive(false);
        canPlay_ = false;
    } else if (!MyPlayerPrefs::GetValue(V::IsLevelPassed, false, key)) {
        show(started);
        if (imgTime) imgTime->gameObject()->SetActive(false);
    } else {
        // A passed level keeps its badge; below one second it shows the designer's text.
        show(MyPlayerPrefs::GetValue(V::IsLevelWStar, false, key) ? withStar : passed);
    }
}

void LevelIcon::Play() {
    if (!canPlay_) {
        ButtonSound::PlayNo();
        Shaker::Shake(gameObject());
        return;
    }
    if (LivesRecoverer::Instance()->lives > 0) {
        ButtonSound::PlayYes();
        // LevelSelect::Start reads this entry when the map loads again, to put the worm and the
        // scroll on this level.
        MyPlayerPrefs::SetValue(V::CurrentLevel, level);
        VexoTools::Common::SceneLoader::Load("Game", true);
        return;
    }
    ButtonSound::PlayNo();
    if (LevelSelect* map = levelSelect_.get()) map->ShowNoLivesPanel();
}
