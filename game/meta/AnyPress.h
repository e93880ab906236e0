#pragma once
// Raises onPress in each frame in which a touch begins, a mouse button or any key goes down.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class AnyPress : public engine::Component {
public:
    engine::Event<> onPress;
    void Update() override;
};
