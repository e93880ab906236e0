#pragma once
// The best run of the level as a translucent worm behind the player's. It plays a pose track (the
// worm's x and pose at every fixed step of play) instead of simulating a second worm, so it touches
// no collider, no body and no draw of the shared random generator. It also takes the track of the
// attempt under way, for the app to keep when the attempt becomes the best run.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GhostTrack.h"

class GameController;

class Ghost : public engine::Component {
public:
    static constexpr float kAlpha = 0.4f;
    static constexpr size_t kMaxPoses = kMaxGhostPoses;

    static inline Ghost* instance = nullptr;

    // Designer-set.
    engine::Ref<GameController> controller;
    engine::Ref<engine::SpriteRenderer> picture;  // drawn behind the worm, hidden until play starts

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    // The track to show from the start of play; an empty one shows nothing.
    void Show(std::shared_ptr<const GhostTrack> track);
    bool showing() const { return track_ != nullptr && !track_->empty(); }
    // The poses of this attempt so far, one per fixed step of play.
    const GhostTrack& recorded() const { return recorded_; }

private:
    GhostTrack recorded_;
    std::shared_ptr<const GhostTrack> track_;
};
