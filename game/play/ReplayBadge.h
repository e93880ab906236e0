#pragma once
// The "REPLAY" badge of a play-back, with its speed and the keys that change it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class ReplayBadge : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> badge;
    engine::Ref<engine::GameObject> keys;  // the speed and keys, while the player watches
    engine::Ref<engine::ui::Text> lblSpeed;

    void Start() override;
    void Update() override;

private:
    int shownSpeed_ = 0;
};
