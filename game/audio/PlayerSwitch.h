#pragma once
// A settings button for one player: on start it switches twice, which leaves the state as it was
// and shows it; every Switch() shows `enabledSprite` when the player is on, else `disabledSprite`.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

template <class Player>
class PlayerSwitch : public engine::Component {
public:
    engine::Ref<engine::ui::Image> btn;  // the button's image; optional
    std::shared_ptr<const engine::Sprite> enabledSprite, disabledSprite;

    void Start() override {
        Switch();
        Switch();
    }
    void Switch() {
        const bool on = Player::Instance()->Switch();
        if (btn) btn->SetSprite(on ? enabledSprite : disabledSprite);
    }
    void On() { Player::Instance()->On(); }
    void Off() { Player::Instance()->Off(); }
};
