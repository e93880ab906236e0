#include "engine/ui/UINode.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

template <class I>
void AddIf(Component* c, std::vector<UINode::Handler>& list) {
    if (I* h = dynamic_cast<I*>(c)) list.push_back({c, static_cast<void*>(h)});
}

GameObject* ParentOf(GameObject& g) {
    Transform* p = g.transform().parent();
    return p ? p->gameObject() : nullptr;
}

}  // namespace

UINode& UINode::Make(GameObject& g) {
    auto node = std::unique_ptr<UINode>(new UINode(g));
    UINode& n = *node;
    g.SetCache(std::move(node));
    return n;
}

void UINode::List() {
    canvas_ = nullptr;
    rect_ = nullptr;
    mask_ = nullptr;
    graphics_.clear();
    for (auto& h : handlers_) h.clear();
    // First of each kind, as GetComponent finds it.
    for (auto& owned : owner_.components()) {
        Component* c = owned.get();
        if (!canvas_) canvas_ = dynamic_cast<Canvas*>(c);
        if (!rect_) rect_ = dynamic_cast<RectTransform*>(c);
        if (!mask_) mask_ = dynamic_cast<RectMask2D*>(c);
        if (auto* g = dynamic_cast<Graphic*>(c)) graphics_.push_back(g);
        using K = HandlerKind;
        auto& h = handlers_;
        AddIf<IPointerEnterHandler>(c, h[static_cast<size_t>(K::Enter)]);
        AddIf<IPointerExitHandler>(c, h[static_cast<size_t>(K::Exit)]);
        AddIf<IPointerDownHandler>(c, h[static_cast<size_t>(K::Down)]);
        AddIf<IPointerUpHandler>(c, h[static_cast<size_t>(K::Up)]);
        AddIf<IPointerClickHandler>(c, h[static_cast<size_t>(K::Click)]);
        AddIf<IBeginDragHandler>(c, h[static_cast<size_t>(K::BeginDrag)]);
        AddIf<IDragHandler>(c, h[static_cast<size_t>(K::Drag)]);
        AddIf<IEndDragHandler>(c, h[static_cast<size_t>(K::EndDrag)]);
        AddIf<IScrollHandler>(c, h[static_cast<size_t>(K::Scroll)]);
    }
    listed_ = true;
}

void UINode::ComponentsChanged() {
    listed_ = false;
    LayoutChanged();  // a rectangle or canvas may have come or gone
}

void UINode::LayoutChanged() {
    valid_ = false;
    // Upwards to the first ancestor already marked. This node itself may be marked already and
    // have just moved under new, unmarked ancestors, so the walk always starts at its parent.
    for (GameObject* g = ParentOf(owner_); g; g = ParentOf(*g)) {
        auto* n = static_cast<UINode*>(g->cache());
        if (!n) continue;  // never laid out: its own ancestors were marked when it arrived
        if (n->laidOut_ && !n->valid_) break;
        n->valid_ = false;
    }
}

void UINode::Layout(const UIFrame& parent) {
    Canvas* c = canvas();
    const UIFrame in = c ? c->RootFrame() : parent;
    if (valid_ && in == input_) return;
    input_ = in;
    if (c) frame_ = in;
    else if (RectTransform* r = rect()) frame_ = r->Place(in);
    else frame_ = in;
    screen_ = frame_.ScreenRect();
    x0_ = screen_.xMin();
    y0_ = screen_.yMin();
    x1_ = screen_.xMax();
    y1_ = screen_.yMax();
    const Transform& t = owner_.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        UINode& child = Of(*t.GetChild(i)->gameObject());
        child.Layout(frame_);
        // fmin/fmax drop a child whose frame is not a number: it can be hit nowhere.
        x0_ = std::fmin(x0_, child.x0_);
        y0_ = std::fmin(y0_, child.y0_);
        x1_ = std::fmax(x1_, child.x1_);
        y1_ = std::fmax(y1_, child.y1_);
    }
    laidOut_ = valid_ = true;
}

}  // namespace engine::ui
