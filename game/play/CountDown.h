#pragma once
// A numeric countdown before a timed start: 3, 2, 1, then `text`; the next step raises onStart and
// hides the animation. Its animation calls Next once per number.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class CountDown : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::Animator> anim;
    std::string text = "GO!";           // shown after 1
    engine::Ref<engine::ui::Text> lblCountDown;
    engine::Event<> onStart;

    int cnt = 3;

    void Start() override;
    void Next();
};
