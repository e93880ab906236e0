#pragma once
// The race lobby, scene "MultiplayerMenu": fits the backdrop to the screen, plays the lobby music
// and the loading worm, and on the play button asks the simulated service for one opponent. As
// soon as one arrives its name and score are stored and the race scene loads behind the loading
// screen. One race per visit: a press while waiting, or after, does nothing.
#include <optional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/PseudoUser.h"

class MultiplayerMenu : public engine::Component {
public:
    static constexpr const char* kLoadingWormState = "LoadingWorm";

    // Designer-set.
    engine::Ref<engine::Camera> cam;                 // orthographic
    engine::Ref<engine::SpriteRenderer> background;  // its parent is scaled and moved
    engine::AudioClipPtr music;
    engine::Ref<engine::Animator> loadingWorm;

    void Start() override;
    void Resize();
    void Play();
    void Exit();
    void OnRandomUsersFound(const std::vector<PseudoUser>& users);

    bool isStarting() const { return starting; }

private:
    engine::Routine Playing();

    std::optional<PseudoUser> opponent;
    bool starting = false;
};
