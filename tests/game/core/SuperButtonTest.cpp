/*
 * Presses, drags and releases a button inside a scroll view through the UI's own event dispatch,
 * and checks that a press ends either as a click or as a drag handed to the scroll view.
 * ScrollScene builds the canvas and keeps the simulated pointer; its Pointer method passes on the
 * current position and button state, so a press or release is the difference between two calls.
 * The table test runs movement paths through a fresh scene, and the last test leaves the button
 * while it is held.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/SuperButton.h"

using namespace engine;
using namespace engine::ui;
using namespace VexoTools::Common;

namespace {

class CountingScroll : public ScrollRect {
public:
    int begins = 0, drags = 0, ends = 0;
    // The overrides count and then forward, so the scroll view still behaves as usual while it is
    // being watched.
    void OnBeginDrag(PointerEventData& d) override { ++begins, ScrollRect::OnBeginDrag(d); }
    void OnDrag(PointerEventData& d) override { ++drags, ScrollRect::OnDrag(d); }
    void OnEndDrag(PointerEventData& d) override { ++ends, ScrollRect::OnEndDrag(d); }
};

GameObject* Box(const char* name, GameObject* parent, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->SetSizeDelta(size);
    go->AddComponent<Image>();
    return go;
}

// A canvas with a vertical scroll view whose content holds one SuperButton, driven through the
// UI's own event dispatch and hit testing.
struct ScrollScene {
    Engine engine;
    EventSystem events;
    CountingScroll* scroll;
    RectTransform* content;
    SuperButton* button;
    int clicks = 0;
    Vector2 pointer;

    ScrollScene() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* view = Box("View", canvas, {400, 400});
        scroll = view->AddComponent<CountingScroll>();
        scroll->horizontal = false;
        // The content is 1000 high in a view of 400, which leaves it room to scroll vertically.
        GameObject* c = Box("Content", view, {400, 1000});
        content = c->GetComponent<RectTransform>();
        scroll->content = content;
        GameObject* b = Box("Button", c, {200, 100});
        // A starting scale other than 1 shows that pressing works relative to the button's own
        // scale: 2 becomes 1.8 and returns to 2, where a fixed pressed scale would give itself
        // away.
        b->transform().SetLocalScale({2, 2, 1});
        button = b->AddComponent<SuperButton>();
        button->dragReceiver = scroll;
        button->onClick.AddListener([this] { ++clicks; });
        engine.Frame(0.02f);
        pointer = b->GetComponent<RectTransform>()->GetScreenRect().center();
        // Reports the pointer as released over the button's centre, so that the first
        // Pointer(true) of a test is a new press.
        Pointer(false);
    }
    void Pointer(bool down) {
        events.SetPointer({pointer, down, false, true, {}});
        events.UIEvents();
    }
};

struct DragCase {
    const char* what;
    std::vector<Vector2> moves;  // one frame each, pointer held
    bool clicks;
    bool drags;
};

TEST(SuperButtonTest, ClicksOnlyWhenThePointerHardlyMovedAndPassesDragsToTheScrollView) {
    // A path that strays 5 units still clicks and a single jump of 11 does not, so the limit lies
    // between them. The path that returns to the press point after straying 12 shows that the
    // distance at release alone does not decide; once a drag has begun the click is lost.
    const std::vector<DragCase> cases{
        {"no drag", {}, true, false},
        {"12 units away", {{0, 6}, {0, 6}}, false, true},
        {"5 there and back", {{0, 5}, {0, -5}}, true, false},
        {"18 dragged, back at the press", {{0, 6}, {0, 6}, {0, -6}, {0, -6}}, false, true},
        {"one jump of 11", {{0, 11}}, false, true},
    };
    for (const auto& c : cases) {
        // A new scene for each case starts the click and drag counters at zero and the button at
        // its full scale.
        ScrollScene s;
        s.Pointer(true);
        EXPECT_FLOAT_EQ(s.button->transform().localScale().x, 1.8f) << c.what;
        for (Vector2 d : c.moves) {
            s.pointer += d;
            s.Pointer(true);
        }
        s.Pointer(false);
        EXPECT_EQ(s.clicks, c.clicks ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(s.button->transform().localScale().x, 2.0f) << c.what;
        // However many moves follow, a drag begins once and ends once. The number of drag calls in
        // between is left open and only has to be above zero.
        EXPECT_EQ(s.scroll->begins, c.drags ? 1 : 0) << c.what;
        EXPECT_EQ(s.scroll->ends, c.drags ? 1 : 0) << c.what;
        EXPECT_EQ(s.scroll->drags > 0, c.drags) << c.what;
    }
}

TEST(SuperButtonTest, LeavingTheButtonRestoresItsScale) {
    ScrollScene s;
    s.Pointer(true);
    EXPECT_FLOAT_EQ(s.button->transform().localScale().x, 1.8f);
    // The button is 400 wide on screen at scale 2, so 500 sideways from its centre is outside. The
    // scale must come back while the pointer is still held, and the later release outside must not
    // click.
    s.pointer += {500, 0};  // off the button and the scroll view
    s.Pointer(true);
    EXPECT_FLOAT_EQ(s.button->transform().localScale().x, 2.0f);
    s.Pointer(false);
    EXPECT_EQ(s.clicks, 0);
}

}  // namespace
