#pragma once
// Keeps a screen label over a scene object: each frame the label's pivot goes to the object's
// screen point plus `offset` (world units), moved sideways just enough to stay on screen. The
// label sits on a canvas among the object's children, so it hides with the object.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

class NameTag : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::ui::RectTransform> label;
    engine::Vector3 offset{0, 1, 0};

    void LateUpdate() override;
};
