#pragma once
// A scroll view: drags and the mouse wheel move `content` inside `viewport` (clamped to the
// content's edges) and keep the scroll bars in step; moving a scroll bar moves the content.
// Normalized positions are 0..1: x 0 shows the left edge, y 0 the bottom, y 1 the top.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine::ui {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rectangle when unset
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 20;  // reference units per wheel notch
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

    void Start() override;
    void LateUpdate() override;  // follows content that changed size
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

private:
    Rect ViewRect() const;
    void MoveContent(Vector2 screenDelta);  // then clamps to the content's edges
    void UpdateScrollbars();
    bool dragging_ = false;
    bool syncing_ = false;
    bool hooked_ = false;
    Vector2 lastNormalized_{-1, -1};
};

}  // namespace engine::ui
