#pragma once
// What the UI keeps with each object it meets: the object's widget components, found once so that
// dispatching and hit testing cast nothing, and its laid-out frame with the screen bounds of its
// whole subtree (its own rectangle and every descendant's, inactive ones included, since children
// may lie outside their parent), so that hit testing skips a subtree the point misses.
//
// The engine tells a node when components come or go (the lists are found again on next use) and
// when its local scale, parent or children change; RectTransform tells it when a field changes.
// A layout change marks the node and its ancestors, and the next Layout() from the canvas redoes
// only the marked paths and the subtrees whose parent frame moved. A node that is marked has
// marked ancestors, so marking stops at the first ancestor already marked. Main thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UIFrame.h"

namespace engine::ui {

class Canvas;
class Graphic;
class RectMask2D;
class RectTransform;

// The pointer handler interfaces of PointerHandlers.h, in one order.
enum class HandlerKind : uint8_t { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag, Scroll };
inline constexpr size_t kHandlerKinds = 9;

class UINode final : public ObjectCache {
public:
    // The object's node, made on first use. The UI is the only module keeping object caches.
    static UINode& Of(GameObject& g) {
        if (ObjectCache* c = g.cache()) return *static_cast<UINode*>(c);
        return Make(g);
    }

    // --- Components, in the object's component order ---
    Canvas* canvas() { return Listed().canvas_; }
    RectTransform* rect() { return Listed().rect_; }
    RectMask2D* mask() { return Listed().mask_; }
    const std::vector<Graphic*>& graphics() { return Listed().graphics_; }
    // A handler: the component, and the same object as the interface (cast back with static_cast).
    struct Handler {
        Component* component;
        void* target;
    };
    const std::vector<Handler>& handlers(HandlerKind kind) { return Listed().handlers_[static_cast<size_t>(kind)]; }

    // --- Layout ---
    // Lays out this subtree inside `parent` (the frame its object is placed in; a canvas ignores
    // it), redoing only what changed since the last call. The values below hold until the next change.
    void Layout(const UIFrame& parent);
    const UIFrame& frame() const { return frame_; }
    const Rect& screenRect() const { return screen_; }  // screen pixels
    // The subtree's bounds in screen pixels, edges included.
    bool BoundsContain(Vector2 p) const { return p.x >= x0_ && p.x <= x1_ && p.y >= y0_ && p.y <= y1_; }

    void ComponentsChanged() override;
    void LayoutChanged() override;

private:
    explicit UINode(GameObject& owner) : owner_(owner) {}
    static UINode& Make(GameObject& g);
    UINode& Listed() {
        if (!listed_) List();
        return *this;
    }
    void List();

    GameObject& owner_;
    bool listed_ = false;
    Canvas* canvas_ = nullptr;
    RectTransform* rect_ = nullptr;
    RectMask2D* mask_ = nullptr;
    std::vector<Graphic*> graphics_;
    std::array<std::vector<Handler>, kHandlerKinds> handlers_;

    bool laidOut_ = false;  // Layout() reached this node once
    bool valid_ = false;    // nothing in the subtree changed since
    UIFrame input_, frame_;
    Rect screen_;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

}  // namespace engine::ui
