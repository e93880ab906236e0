#include "game/play/Ghost.h"

#include <algorithm>

#include "game/play/GameController.h"
#include "game/play/Worm.h"

void Ghost::Awake() {
    instance = this;
    if (picture) picture->gameObject()->SetActive(false);
}

void Ghost::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Ghost::Show(std::shared_ptr<const GhostTrack> track) { track_ = std::move(track); }

void Ghost::FixedUpdate() {
    const GameController* c = controller.get();
    if (!c || !c->InPlay() || !c->worm) return;
    const Worm& worm = *c->worm;
    // The pose the player's worm is seen in during this step; the ghost shows the same step's pose.
    if (recorded_.size() < kMaxPoses) recorded_.push_back({worm.transform().position().x, worm.isBent});
    if (!showing() || !picture) return;
    // After the best run's last step the ghost waits at its flag.
    const GhostPose& pose = (*track_)[std::min(recorded_.size(), track_->size()) - 1];
    engine::GameObject* o = picture->gameObject();
    if (!o->activeSelf()) o->SetActive(true);
    const engine::Vector3 at = worm.transform().position();
    o->transform().SetPosition({pose.x, at.y, at.z});
    picture->SetSprite(pose.bent ? worm.bent : worm.unbent);
    picture->color = {1, 1, 1, kAlpha};
}
