#pragma once
// The tank's end marker, a trigger: a tank whose own collider touches it stops here.
#include "engine/core/Component.h"

class EndTank : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};
