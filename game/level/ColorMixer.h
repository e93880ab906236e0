#pragma once
// The product of a list of colours, recomputed every frame for whoever tints with it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ColorMixer : public engine::Component {
public:
    std::vector<engine::Color> colors;
    engine::Color result;  // white times each colour in order

    void Update() override;
};
