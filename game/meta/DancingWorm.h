#pragma once
// The worm marker on the map: it bends and straightens in turn, in step with a steady beat.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class DancingWorm : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::ui::Image> image;
    std::vector<std::string> poses;  // sprite names shown in turn
    float beat = 0.35f;              // seconds per pose

    void Update() override;

private:
    float clock_ = 0;
    size_t pose_ = 0;
};
