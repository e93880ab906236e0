/*
 * Turns anchors, pivot, offset and size into frames: a pivot's screen point, the pixels per local
 * unit, and the rectangle in local units around that pivot. A frame is found by walking up to the
 * nearest canvas, or to the root, and then placing each rectangle inside the one above it. Nothing
 * is stored here, so each query repeats the walk, while setters report real changes to the
 * object's cache.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UINode.h"

namespace engine::ui {
namespace {

UIFrame ScreenFrame() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // The origin is the screen's centre: 800 by 600 gives origin (400, 300) and a rectangle from
    // (-400, -300).
    return {{w * 0.5f, h * 0.5f}, {1, 1}, {-w * 0.5f, -h * 0.5f, w, h}};
}

// The frame that children of `t`'s object are placed in.
UIFrame FrameOf(const Transform& t) {
    std::vector<const RectTransform*> chain;
    UIFrame f = ScreenFrame();
    for (const Transform* at = &t; at; at = at->parent()) {
        UINode& n = UINode::Of(*at->gameObject());
        // The canvas is tested first, so a rectangle on the canvas object itself is not placed;
        // the canvas's root frame stands for it.
        if (Canvas* c = n.canvas()) {
            f = c->RootFrame();
            break;
        }
        if (RectTransform* r = n.rect()) chain.push_back(r);
    }
    // Collected from the inside out but placed from the outside in, since each Place needs its
    // parent's finished frame.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = (*it)->Place(f);
    return f;
}

}  // namespace

void RectTransform::Set(Vector2& field, Vector2 v) {
    if (field == v) return;
    field = v;
    if (GameObject* g = gameObject())
        if (ObjectCache* c = g->cache()) c->LayoutChanged();
}

UIFrame RectTransform::Place(const UIFrame& p) const {
    const Vector2 anchorMin = anchorMin_, anchorMax = anchorMax_, pivot = pivot_;
    const Vector2 anchoredPosition = anchoredPosition_, sizeDelta = sizeDelta_;
    const Rect& pr = p.rect;
    const float ax0 = pr.x + pr.width * anchorMin.x, ax1 = pr.x + pr.width * anchorMax.x;
    const float ay0 = pr.y + pr.height * anchorMin.y, ay1 = pr.y + pr.height * anchorMax.y;
    // Example across: a parent from -400 to 400, anchors 0 and 1, sizeDelta -20, pivot 0.5 and
    // offset 10 give width 780, pivot at 10 and a rectangle starting at -390. With equal anchors
    // the span is 0 and sizeDelta is the whole size.
    const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    const Vector3 s = transform().localScale();
    UIFrame f;
    f.origin = {p.origin.x + p.scale.x * px, p.origin.y + p.scale.y * py};
    f.scale = {p.scale.x * s.x, p.scale.y * s.y};
    f.rect = {-pivot.x * w, -pivot.y * h, w, h};
    return f;
}

UIFrame RectTransform::parentFrame() const {
    const Transform* parent = transform().parent();
    if (UINode::Of(*gameObject()).canvas()) return ScreenFrame();
    return parent ? FrameOf(*parent) : ScreenFrame();
}

UIFrame RectTransform::frame() const {
    if (Canvas* c = UINode::Of(*gameObject()).canvas()) return c->RootFrame();
    return Place(parentFrame());
}

void RectTransform::SetPosition(Vector2 screen) {
    const UIFrame p = parentFrame();
    const Vector2 now = Place(p).origin;
    Vector2 a = anchoredPosition_;
    // The distance is in pixels and the offset in the parent's units: 30 pixels at scale 2 add 15.
    // An axis scaled to zero is left alone, as no offset could move it.
    if (p.scale.x != 0) a.x += (screen.x - now.x) / p.scale.x;
    if (p.scale.y != 0) a.y += (screen.y - now.y) / p.scale.y;
    SetAnchoredPosition(a);
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

}  // namespace engine::ui
