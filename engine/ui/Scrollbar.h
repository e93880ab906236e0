#pragma once
// A scroll bar: a handle sliding in its parent's rectangle. `value` 0..1 is the handle's place along
// the direction (BottomToTop: 1 at the top), `size` 0..1 its share of the track.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Scrollbar : public Component, public IBeginDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    bool interactable = true;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);               // clamped; raises onValueChanged when it changed
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);

    void Start() override { PlaceHandle(); }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    void PlaceHandle();
    float value_ = 0;
    float size_ = 0.2f;
};

}  // namespace engine::ui
