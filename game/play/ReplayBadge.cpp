/*
 * Sets the badge's visibility once at start, then rewrites the speed line when the watched speed
 * differs from the one last shown.
 */
#include "game/play/ReplayBadge.h"

#include <string>

#include "game/play/AttemptReplays.h"

void ReplayBadge::Start() {
    if (badge) badge->SetActive(AttemptReplays::watching || AttemptReplays::playingBack);
    if (keys) keys->SetActive(AttemptReplays::watching);
}

void ReplayBadge::Update() {
    // shownSpeed_ begins at 0, so the first non-zero speed is written.
    if (!AttemptReplays::watching || !lblSpeed || shownSpeed_ == AttemptReplays::watchSpeed) return;
    shownSpeed_ = AttemptReplays::watchSpeed;
    lblSpeed->SetText(std::to_string(shownSpeed_) + "X    TAB: " + (shownSpeed_ == 1 ? "2X" : "1X") + "    ESC: STOP");
}
