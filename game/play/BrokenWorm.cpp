#include "game/play/BrokenWorm.h"

#include "engine/core/Time.h"

void BrokenWorm::Update() {
    if (timer <= 0 || sprites.empty()) return;
    timer -= engine::Time::deltaTime();
    if (timer > 0) return;
    currSprite = (currSprite + 1) % static_cast<int>(sprites.size());
    if (blood) blood->SetSprite(sprites[static_cast<size_t>(currSprite)]);
    timer = interval;
}
