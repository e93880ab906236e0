/*
 * Each UI phase turns the current pointer state into press, release, hover, drag and scroll calls
 * on the objects under it, and the render pass draws the same trees. Process compares the state
 * with the one before, finds the front-most object through RaycastAt, then looks up its ancestors
 * for one that handles the event. The press, drag and hover targets are remembered between calls,
 * so Process must see the states in order. Wheel events wait in pendingScroll_ until the next UI
 * phase.
 */
#include "engine/ui/EventSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputBridge.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UINode.h"

namespace engine::ui {
namespace {

EventSystem* g_current = nullptr;
constexpr float kDragThreshold = 10;  // screen pixels before a press becomes a drag

template <class I>
constexpr HandlerKind KindOf() {
    if constexpr (std::is_same_v<I, IPointerEnterHandler>) return HandlerKind::Enter;
    else if constexpr (std::is_same_v<I, IPointerExitHandler>) return HandlerKind::Exit;
    else if constexpr (std::is_same_v<I, IPointerDownHandler>) return HandlerKind::Down;
    else if constexpr (std::is_same_v<I, IPointerUpHandler>) return HandlerKind::Up;
    else if constexpr (std::is_same_v<I, IPointerClickHandler>) return HandlerKind::Click;
    else if constexpr (std::is_same_v<I, IBeginDragHandler>) return HandlerKind::BeginDrag;
    else if constexpr (std::is_same_v<I, IDragHandler>) return HandlerKind::Drag;
    else if constexpr (std::is_same_v<I, IEndDragHandler>) return HandlerKind::EndDrag;
    else {
        // An interface missing from the chain above stops the build here instead of being filed
        // under Scroll.
        static_assert(std::is_same_v<I, IScrollHandler>);
        return HandlerKind::Scroll;
    }
}

// Whether `go` has an enabled component taking handler I.
template <class I>
bool HasHandler(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    for (const UINode::Handler& h : UINode::Of(*go).handlers(KindOf<I>()))
        if (h.component->enabled()) return true;
    return false;
}

// The search starts at `go` itself and climbs to the root, so a click on a label inside a button
// finds the button. A null `go` gives null.
template <class I>
GameObject* HandlerAbove(GameObject* go) {
    for (GameObject* at = go; at; at = at->transform().parent() ? at->transform().parent()->gameObject() : nullptr)
        if (HasHandler<I>(at)) return at;
    return nullptr;
}

// Every enabled component of `go` taking handler I gets the event. The handlers are taken first:
// one may add or remove components while it runs.
template <class I>
bool Execute(GameObject* go, PointerEventData& data, void (I::*method)(PointerEventData&)) {
    if (!go || !go->activeInHierarchy()) return false;
    std::vector<I*> hs;
    for (const UINode::Handler& h : UINode::Of(*go).handlers(KindOf<I>()))
        if (h.component->enabled()) hs.push_back(static_cast<I*>(h.target));
    for (I* h : hs) (h->*method)(data);
    return !hs.empty();
}

// Only the nearest object with a handler gets the event; it does not bubble further up. The result
// tells the caller who took it.
template <class I>
GameObject* ExecuteAbove(GameObject* go, PointerEventData& data, void (I::*method)(PointerEventData&)) {
    GameObject* target = HandlerAbove<I>(go);
    if (target) Execute<I>(target, data, method);
    return target;
}

GameObject* ParentOf(GameObject* g) {
    Transform* p = g->transform().parent();
    return p ? p->gameObject() : nullptr;
}

// Front-most hit below `g`, laid out already: children last to first, then the object's own
// graphics. A subtree whose bounds miss the point holds no hit.
GameObject* Hit(GameObject* g, Vector2 p) {
    if (!g->activeInHierarchy()) return nullptr;
    UINode& n = UINode::Of(*g);
    if (!n.BoundsContain(p)) return nullptr;
    const Rect& r = n.screenRect();
    // A point outside an enabled mask misses the whole subtree, even children that reach beyond
    // the mask, because drawing clips them there too.
    if (RectMask2D* m = n.mask(); m && m->enabled() && !r.Contains(p)) return nullptr;
    const Transform& t = g->transform();
    // Later siblings are drawn over earlier ones, so they are asked first.
    for (int i = t.childCount() - 1; i >= 0; --i)
        if (GameObject* h = Hit(t.GetChild(i)->gameObject(), p)) return h;
    for (Graphic* gr : n.graphics())
        if (gr->enabled() && gr->raycastTarget && r.Contains(p)) return g;
    return nullptr;
}

// Drawing places every rectangle afresh: a graphic may move others while it draws.
void DrawTree(GameObject* g, const UIFrame& parent, Renderer& renderer) {
    if (!g->activeInHierarchy()) return;
    UINode& n = UINode::Of(*g);
    // A canvas starts again from the whole screen, a rectangle is placed within its parent's
    // frame, and an object with neither passes the parent's frame on unchanged.
    const UIFrame f = n.canvas() ? n.canvas()->RootFrame() : n.rect() ? n.rect()->Place(parent) : parent;
    const Rect r = f.ScreenRect();
    RectMask2D* mask = n.mask();
    const bool clip = mask && mask->enabled();
    // Pushed before the object's own graphics and popped after the children, so the mask cuts
    // both.
    if (clip) renderer.PushClip(r);
    for (Graphic* gr : n.graphics())
        if (gr->enabled()) gr->Render(renderer, r, f.scale.y);
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) DrawTree(t.GetChild(i)->gameObject(), f, renderer);
    if (clip) renderer.PopClip();
}

}  // namespace

// The newest system becomes current and remembers the one it displaced, which its destructor puts
// back.
EventSystem::EventSystem() : previous_(g_current) { g_current = this; }
EventSystem::~EventSystem() {
    if (g_current == this) g_current = previous_;
}
EventSystem* EventSystem::current() { return g_current; }

GameObject* EventSystem::RaycastAt(Vector2 p) const {
    auto canvases = Canvas::DrawOrder();
    // Reverse drawing order, so the canvas on top answers first. Layout has to run before Hit,
    // which reads the stored rectangles and bounds.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* root = (*it)->gameObject();
        UINode::Of(*root).Layout((*it)->RootFrame());
        if (GameObject* h = Hit(root, p)) return h;
    }
    return nullptr;
}

GameObject* EventSystem::ClickTargetAt(Vector2 p) const { return HandlerAbove<IPointerClickHandler>(RaycastAt(p)); }

void EventSystem::Render(Renderer& renderer) {
    for (Canvas* c : Canvas::DrawOrder()) DrawTree(c->gameObject(), c->RootFrame(), renderer);
}

void EventSystem::UIEvents() {
    if (useInput) {
        pointer_ = InputBridge::Pointer();
        // Typed text is fed before the pointer is processed, so it reaches the field that had
        // focus before any click in this frame.
        if (InputField* f = focused_.get()) InputBridge::Feed(*f);
    }
    PointerState s = pointer_;
    s.scroll += pendingScroll_;
    // Several wheel events may have added up since the last phase; clearing the sum makes each
    // count once.
    pendingScroll_ = {};
    Process(s);
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    // Switched before the old field is told, so focused() already gives the new field while the
    // old one ends its editing.
    focused_ = field;
    if (old) old->DeactivateInputField();
}

GameObject* EventSystem::ClickAt(GameObject* target) {
    auto* rt = target ? target->GetComponent<RectTransform>() : nullptr;
    if (!rt) return nullptr;
    const Vector2 c = rt->GetScreenRect().center();
    const PointerState real = pointer_;
    // Three states make a click: move there with the button up, press, release. The first also
    // ends a press that was still held, and clicked_ is cleared after it so that only this click
    // is reported. If something covers the centre, the covering object gets the events.
    Process({c, false, false, true, {}});
    Process({c, true, false, true, {}});
    clicked_ = nullptr;
    Process({c, false, false, true, {}});
    GameObject* got = clicked_;
    pointer_ = real;
    return got;
}

void EventSystem::Process(const PointerState& s) {
    // Both are edges between two calls: down after up is a press, up after down a release, and an
    // unchanged button is neither.
    const bool pressed = s.down && !prevDown_, released = !s.down && prevDown_;
    prevDown_ = s.down;
    data_.delta = s.position - prevPosition_;
    prevPosition_ = s.position;
    data_.position = s.position;
    data_.scrollDelta = s.scroll;

    // A press that came from a key is not a UI press, and neither is its release.
    if (pressed && s.fromKey) ignoringPress_ = true;
    // Hover, drag and scroll stop as well until the key is let go. The previous button and
    // position were stored above, so the release is still noticed and the next delta does not
    // jump.
    if (ignoringPress_) {
        if (released) ignoringPress_ = false;
        return;
    }
    // Hit testing walks every canvas: do it only when the pointer moved, a button changed or the
    // wheel turned, and otherwise keep the last answer (gone if its object was destroyed).
    const bool fresh = !hitKnown_ || pressed || released || s.present != prevPresent_ || data_.delta.x != 0 ||
                       data_.delta.y != 0 || s.scroll.x != 0 || s.scroll.y != 0;
    if (fresh) {
        lastHit_ = s.present ? RaycastAt(s.position) : nullptr;
        hitKnown_ = true;
        prevPresent_ = s.present;
    }
    GameObject* hit = lastHit_.get();

    if (pressed) {
        data_.pressPosition = s.position;
        data_.eligibleForClick = true;
        data_.dragging = false;
        if (InputField* f = focused_.get()) {
            bool inside = false;
            // Climbing from the hit object lets a press on a child of the field keep its focus.
            // This runs before the down handlers, so focus taken by one of them is not dropped
            // again.
            for (GameObject* g = hit; g; g = ParentOf(g)) inside |= g == f->gameObject();
            if (!inside) SetFocus(nullptr);
        }
        GameObject* p = ExecuteAbove<IPointerDownHandler>(hit, data_, &IPointerDownHandler::OnPointerDown);
        // An object that handles clicks but not presses still has to be remembered, or the release
        // could not match it.
        if (!p) p = HandlerAbove<IPointerClickHandler>(hit);
        press_ = p;
        data_.pointerPress = p;
        drag_ = HandlerAbove<IDragHandler>(hit);
    }
    if (released) {
        GameObject* p = press_.get();
        if (p) Execute<IPointerUpHandler>(p, data_, &IPointerUpHandler::OnPointerUp);
        GameObject* clickHandler = HandlerAbove<IPointerClickHandler>(hit);
        // The release must find the same click handler that took the press: pressing one button
        // and letting go over another clicks neither.
        if (p && p == clickHandler && data_.eligibleForClick) {
            Execute<IPointerClickHandler>(p, data_, &IPointerClickHandler::OnPointerClick);
            clicked_ = p;
        }
        // Ends only a drag that really began; a press that stayed below the threshold gets no end
        // event.
        if (GameObject* d = drag_.get(); d && data_.dragging)
            Execute<IEndDragHandler>(d, data_, &IEndDragHandler::OnEndDrag);
        press_ = nullptr;
        drag_ = nullptr;
        data_.pointerPress = nullptr;
        data_.dragging = false;
        data_.eligibleForClick = false;
    }

    // Comes after the release, so a pressed object hears pointer up before pointer exit.
    UpdateHover(hit);

    if (GameObject* d = drag_.get(); d && s.down && !pressed) {
        const bool moving = data_.delta.x != 0 || data_.delta.y != 0;
        // Measured from the press point, not per frame: moves of 4 pixels along a line give 4, 8,
        // 12, so the third begins the drag. That same frame then also sends the first OnDrag.
        if (!data_.dragging && Vector2::Distance(s.position, data_.pressPosition) >= kDragThreshold) {
            Execute<IBeginDragHandler>(d, data_, &IBeginDragHandler::OnBeginDrag);
            data_.dragging = true;
        }
        if (data_.dragging && moving) {
            // The drag went to another object than the press (a button in a scroll view): the
            // press is over and will not click.
            if (GameObject* p = press_.get(); p && p != d) {
                // With press_ cleared, the later release sends this object no second pointer up.
                // When one object takes both press and drag, this step is skipped and it may still
                // be clicked.
                Execute<IPointerUpHandler>(p, data_, &IPointerUpHandler::OnPointerUp);
                data_.eligibleForClick = false;
                press_ = nullptr;
                data_.pointerPress = nullptr;
            }
            Execute<IDragHandler>(d, data_, &IDragHandler::OnDrag);
        }
    }

    if (s.scroll.x != 0 || s.scroll.y != 0) ExecuteAbove<IScrollHandler>(hit, data_, &IScrollHandler::OnScroll);
}

// Exit goes to the objects the pointer left (up to the ancestor shared with the new one), enter
// to those it came into.
void EventSystem::UpdateHover(GameObject* hit) {
    GameObject* old = hover_.get();
    if (old == hit) return;
    auto chain = [](GameObject* g) {
        std::vector<GameObject*> c;
        for (; g; g = ParentOf(g)) c.push_back(g);
        return c;
    };
    // Moving from one button to its sibling in the same panel exits the first and enters the
    // second; the panel and everything above it are in both chains and hear nothing.
    const auto oldChain = chain(old), newChain = chain(hit);
    auto contains = [](const std::vector<GameObject*>& v, GameObject* g) { return std::find(v.begin(), v.end(), g) != v.end(); };
    for (GameObject* g : oldChain)
        if (!contains(newChain, g)) Execute<IPointerExitHandler>(g, data_, &IPointerExitHandler::OnPointerExit);
    hover_ = hit;
    // Enter runs from the outermost object inwards, the reverse of exit.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!contains(oldChain, *it)) Execute<IPointerEnterHandler>(*it, data_, &IPointerEnterHandler::OnPointerEnter);
}

bool EventSystem::HandleSDLEvent(const SDL_Event& e) {
    if (e.type != SDL_MOUSEWHEEL) return false;
    // SDL negates the amounts when the system scrolls in the flipped direction; this turns them
    // back, so the sign means the same everywhere.
    const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    pendingScroll_ += Vector2{e.wheel.preciseX, e.wheel.preciseY} * dir;
    return true;
}

}  // namespace engine::ui
