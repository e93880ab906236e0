#pragma once
// Development aid: the I key toggles slow motion.
#include "engine/core/Component.h"

class TimeInhibitor : public engine::Component {
public:
    bool inhibit = false;         // slow motion is on
    float inhibitedScale = 0.1f;  // time scale while it is on

    void Update() override;
};
