/*
 * Counts a timer down and, at each expiry, shows the next blood sprite, wrapping at the end, and
 * rearms without carrying overshoot.
 */
#include "game/play/BrokenWorm.h"

#include "engine/core/Time.h"

void BrokenWorm::Update() {
    if (timer <= 0) return;
    timer -= engine::Time::deltaTime();
    if (timer > 0) return;
    if (!sprites.empty()) {
        currSprite = (currSprite + 1) % static_cast<int>(sprites.size());
        if (engine::SpriteRenderer* r = blood.get()) r->SetSprite(sprites[static_cast<size_t>(currSprite)]);
    }
    timer = interval;
}
