#include "game/meta/MapScroll.h"

#include <algorithm>

#include "engine/core/Engine.h"

void MapScroll::Start() {
    // Bound by method, so a copy couples its own bar and view. The bar may have been set before
    // this starts; the view takes its value now.
    if (bar) bar->onValueChanged.AddListener(this, &MapScroll::BarMoved);
    if (view) view->onValueChanged.AddListener(this, &MapScroll::ViewMoved);
    if (bar) BarMoved(bar->value());
}

void MapScroll::BarMoved(float value) {
    if (view) view->SetVerticalNormalizedPosition(1 - value);
}

void MapScroll::ViewMoved(engine::Vector2 normalized) {
    if (bar) bar->SetValueWithoutNotify(1 - normalized.y);
}

void MapScroll::LateUpdate() {
    // The handle's share of the track follows the view's share of the map.
    engine::ui::ScrollRect* v = view.get();
    engine::ui::Scrollbar* b = bar.get();
    if (!v || !b || !v->content) return;
    const engine::ui::RectTransform* port = v->viewport ? v->viewport.get() : v->GetComponent<engine::ui::RectTransform>();
    const float content = v->content->GetScreenRect().height;
    const float shown = port ? port->GetScreenRect().height : content;
    b->SetSize(content > 0 ? std::min(1.0f, shown / content) : 1);
}
