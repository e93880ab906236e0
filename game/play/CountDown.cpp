/*
 * Steps a label from number to number: with cnt at 3, Next shows 2, then 1, then the text, and its
 * fourth call raises onStart.
 */
#include "game/play/CountDown.h"

#include "engine/core/GameObject.h"

void CountDown::Start() {
    if (lblCountDown) lblCountDown->SetText(std::to_string(cnt));
}

void CountDown::Next() {
    --cnt;
    if (cnt >= 1) {
        if (lblCountDown) lblCountDown->SetText(std::to_string(cnt));
    } else if (cnt == 0) {
        if (lblCountDown) lblCountDown->SetText(text);
    } else {
        onStart.Invoke();
        if (anim) anim->gameObject()->SetActive(false);
    }
}
