#pragma once
// Couples the map's scroll bar to its scroll view with the bar counted from the bottom: value 1
// shows the bottom of the content, where the map starts, and 0 its top. A scroll view's own bar
// counts from the top, so the map's bar is kept in step here instead, both ways: moving the bar
// scrolls the view, and dragging the view moves the bar.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

class MapScroll : public engine::Component {
public:
    // Designer-set; the scroll view has no vertical bar of its own.
    engine::Ref<engine::ui::ScrollRect> view;
    engine::Ref<engine::ui::Scrollbar> bar;

    void Start() override;
    void LateUpdate() override;

private:
    void BarMoved(float value);
    void ViewMoved(engine::Vector2 normalized);
};
