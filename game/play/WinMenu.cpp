/*
 * Fills and opens the result screen and forwards the replay buttons to the hooks held in
 * AttemptReplays. Show resets the save label, which SaveReplay later overwrites with the outcome.
 * LastLevel narrows the navigation to a single button.
 */
#include "game/play/WinMenu.h"

#include "game/audio/ButtonSound.h"
#include "game/play/AttemptReplays.h"
#include "game/play/SecondsToTime.h"

void WinMenu::Show(int yourTime, int starTime, int numDeath, int reward, bool star) {
    gameObject()->SetActive(true);
    if (anim) anim->Play(star ? 0 : 1);
    if (lblYourTime) lblYourTime->SetText(SecondsToTime::Convert(yourTime));
    if (lblStarTime) lblStarTime->SetText(SecondsToTime::Convert(starTime));
    if (lblDeath) lblDeath->SetText(std::to_string(numDeath));
    if (lblReward) lblReward->SetText(std::to_string(reward));
    // A run that is itself a replay being watched offers no replay buttons.
    if (replayButtons) replayButtons->SetActive(!AttemptReplays::watching && AttemptReplays::HasLast());
    if (lblSaveReplay) lblSaveReplay->SetText("SAVE REPLAY");
}

void WinMenu::Watch() {
    ButtonSound::PlayYes();
    if (AttemptReplays::watchLast) AttemptReplays::watchLast();
}

void WinMenu::SaveReplay() {
    ButtonSound::PlayYes();
    // An unset hook and a hook that returns an empty name both end as NOT SAVED.
    const std::string name = AttemptReplays::saveLast ? AttemptReplays::saveLast() : std::string{};
    if (lblSaveReplay) lblSaveReplay->SetText(name.empty() ? "NOT SAVED" : "SAVED");
}

void WinMenu::LastLevel() {
    for (auto* b : {btnRestart.get(), btnMenu.get(), btnNext.get()})
        if (b) b->SetActive(false);
    if (btnLastNext) btnLastNext->SetActive(true);
}
