/*
 * Steps through the poses by accumulated frame time, wrapping after the last and carrying the
 * remainder over so the beat does not drift.
 */
#include "game/meta/DancingWorm.h"

#include "engine/core/Time.h"

void DancingWorm::Update() {
    if (poses.empty() || beat <= 0 || !image) return;
    clock_ += engine::Time::deltaTime();
    if (clock_ < beat) return;
    clock_ -= beat;
    pose_ = (pose_ + 1) % poses.size();
    image->SetSprite(poses[pose_]);
}
