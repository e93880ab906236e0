#pragma once
// Scales the sky picture to cover the view, or a band of it, and keeps it on the camera.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

class BGFitter : public engine::Component {
public:
    enum class Align : std::int32_t { center = 0, up = 1, down = 2 };

    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::SpriteRenderer> back;  // the sky picture
    Align align = Align::center;
    engine::Vector2 partOfScreen{1, 1};  // fraction of the view's width and height to cover

    void Update() override;
};
