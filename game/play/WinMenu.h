#pragma once
// The result menu after the flag: the time, the star time, the deaths and, on the star menu, the
// coins won. Its armature's first animation celebrates a new star, the second a plain finish.
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/core/IMenu.h"

class WinMenu : public VexoTools::Common::IMenu {
public:
    // Designer-set.
    engine::Ref<engine::Armature> anim;
    engine::Ref<engine::ui::Text> lblYourTime, lblStarTime, lblDeath;
    engine::Ref<engine::ui::Text> lblReward;  // optional
    engine::Ref<engine::GameObject> btnRestart, btnMenu, btnNext, btnLastNext;
    engine::Ref<engine::GameObject> replayButtons;  // Watch and Save replay, when the run was recorded
    engine::Ref<engine::ui::Text> lblSaveReplay;

    void Show(int yourTime, int starTime, int numDeath, int reward, bool star);
    void Watch();       // plays the run just finished back
    void SaveReplay();  // writes it to the replays folder
    // After the last level only the button towards the ending is left.
    void LastLevel();
};
