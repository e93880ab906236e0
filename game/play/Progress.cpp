#include "game/play/Progress.h"

#include <algorithm>

void Progress::Init() {
    if (!slider || !worm || !finish) return;
    maxPos = slider->parentFrame().rect.width - slider->rect().width;
    dist = finish->transform().position().x - worm->transform().position().x;
    inited = true;
}

void Progress::Start() {
    if (autoinit) Init();
}

void Progress::Update() {
    // The worm's object goes at death; the bar then keeps its last reading.
    if (!inited || !slider || !worm || !finish) return;
    float p = dist != 0 ? 1 - (finish->transform().position().x - worm->transform().position().x) / dist : 1;
    p = std::clamp(p, 0.0f, 1.0f);
    progress = p * maxPos;
    slider->SetAnchoredPosition({progress, 0});
}
