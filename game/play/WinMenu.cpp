#include "game/play/WinMenu.h"

#include "game/play/SecondsToTime.h"

void WinMenu::Show(int yourTime, int starTime, int numDeath, int reward, bool star) {
    gameObject()->SetActive(true);
    if (anim) anim->Play(star ? 0 : 1);
    if (lblYourTime) lblYourTime->SetText(SecondsToTime::Convert(yourTime));
    if (lblStarTime) lblStarTime->SetText(SecondsToTime::Convert(starTime));
    if (lblDeath) lblDeath->SetText(std::to_string(numDeath));
    if (lblReward) lblReward->SetText(std::to_string(reward));
}

void WinMenu::LastLevel() {
    for (auto* b : {btnRestart.get(), btnMenu.get(), btnNext.get()})
        if (b) b->SetActive(false);
    if (btnLastNext) btnLastNext->SetActive(true);
}
