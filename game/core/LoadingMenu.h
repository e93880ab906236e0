#pragma once
// The loading screen: a spinner turning clockwise at 120 degrees per second of game time.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/IMenu.h"

namespace VexoTools::Common {

class LoadingMenu : public IMenu {
public:
    static constexpr float kDegreesPerSecond = -120.0f;

    engine::Ref<engine::GameObject> image;  // the spinner picture, designer-set

    void Update() override;
};

}  // namespace VexoTools::Common
