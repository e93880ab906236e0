#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

namespace engine::test {
namespace {

using PointerTest = UiFixture;

TEST_F(PointerTest, OnlyTheFrontMostButtonIsClicked) {
    int back = 0, front = 0;
    Button* b = MakeButton("back", 0, 0, 400, 400, &back);
    Button* f = MakeButton("front", 100, 0, 400, 400, &front);  // later sibling: on top
    Tap(960 + 150, 540);  // where both overlap
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    Tap(960 - 150, 540);  // only the back one is there
    EXPECT_EQ(back, 1);

    // Hit testing answers the same; a click by name goes through it.
    EXPECT_EQ(events.ClickTargetAt({960 + 150, 540}), f->gameObject());
    EXPECT_EQ(events.ClickAt(b->gameObject()), f->gameObject());  // its centre lies under `front`
    EXPECT_EQ(front, 2);
    EXPECT_EQ(back, 1);

    // Moved to the end of the siblings, the back button comes to the front.
    b->transform().SetAsLastSibling();
    EXPECT_EQ(events.ClickAt(b->gameObject()), b->gameObject());
    EXPECT_EQ(back, 2);

    // An image without a button over both blocks them; a label inside a button does not.
    RectTransform* cover = Box("cover", 0, 0, 100, 100);
    cover->gameObject()->AddComponent<Image>();
    EXPECT_EQ(events.ClickTargetAt({960, 540}), nullptr);
    cover->gameObject()->SetActive(false);
    Box("label", 0, 0, 50, 50, b->gameObject())->gameObject()->AddComponent<Image>();
    EXPECT_EQ(events.ClickTargetAt({960, 540}), b->gameObject());

    // Not interactable: pressed and released, no click.
    b->SetInteractable(false);
    Tap(960, 540);
    EXPECT_EQ(back, 2);
}

TEST_F(PointerTest, PressesFromKeysNeverClick) {
    int clicks = 0;
    MakeButton("button", 0, 0, 400, 400, &clicks);
    Step(960, 540, false);
    Step(960, 540, true, /*fromKey=*/true);
    Step(960, 540, false);
    EXPECT_EQ(clicks, 0);
    // A real press while the key is held down still counts after the key's release.
    Step(960, 540, true, true);
    Step(960, 540, false);
    Step(960, 540, true);
    Step(960, 540, false);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ThroughTheInputModuleKeysTapTheWormButNeverClick) {
    Input input(engine);
    events.useInput = true;
    int clicks = 0;
    MakeButton("button", 0, 0, 400, 400, &clicks);
    const Vector2 centre{960, 540};
    Input::InjectMouseMove(centre);
    for (const char* key : {"space", "up"}) {
        Input::InjectKey(key, true);
        engine.Frame(0.02f);
        EXPECT_TRUE(Input::WormTapDown()) << key;
        Input::InjectKey(key, false);
        engine.Frame(0.02f);
    }
    EXPECT_EQ(clicks, 0);
    Input::InjectMouseButton(0, true, centre);
    engine.Frame(0.02f);
    Input::InjectMouseButton(0, false, centre);
    engine.Frame(0.02f);
    EXPECT_EQ(clicks, 1);
    // A finger works the same way.
    Input::InjectTouch(1, TouchPhase::Began, centre);
    engine.Frame(0.02f);
    Input::InjectTouch(1, TouchPhase::Ended, centre);
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_EQ(clicks, 2);

    // Typed text and Return reach the focused field through the same module.
    RectTransform* r = Box("field", 0, 300, 400, 60);
    r->gameObject()->AddComponent<Image>();
    auto* field = r->gameObject()->AddComponent<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    field->ActivateInputField();
    Input::InjectText("nick");
    engine.Frame(0.02f);
    Input::InjectKey("return", true);
    engine.Frame(0.02f);
    EXPECT_EQ(ended, "nick");
    field->onEndEdit.RemoveAllListeners();
}

TEST_F(PointerTest, PressReleaseAndLeavingDecideTheClick) {
    int clicks = 0;
    Button* b = MakeButton("button", 0, 0, 200, 200, &clicks);
    Step(960, 540, false);
    Step(960, 540, true);
    EXPECT_TRUE(b->isPressed());
    EXPECT_NE(b->targetGraphic->tint, b->normalColor);  // pressed look
    Step(1500, 540, true);  // left the button while held
    EXPECT_FALSE(b->isPressed());
    Step(1500, 540, false);  // released outside
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->targetGraphic->tint, b->normalColor);
}

TEST_F(PointerTest, DragsInAScrollViewGoToItAndCancelTheButtonsClick) {
    // A 400-high viewport over 1000-high content holding a button.
    RectTransform* view = Box("view", 0, 0, 400, 400);
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = Box("content", 0, 0, 400, 1000, view->gameObject());
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 1000});
    scroll->content = content;
    scroll->horizontal = false;
    int clicks = 0;
    Button* item = MakeButton("item", 0, -100, 300, 100, &clicks, content->gameObject());
    auto* itemRect = item->GetComponent<RectTransform>();
    itemRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    // A vertical bar beside it, handle sliding in the bar's own rectangle.
    RectTransform* barRect = Box("bar", 300, 0, 40, 400);
    auto* bar = barRect->gameObject()->AddComponent<Scrollbar>();
    bar->direction = Scrollbar::Direction::BottomToTop;
    RectTransform* handle = Box("handle", 0, 0, 0, 0, barRect->gameObject());
    handle->gameObject()->AddComponent<Image>();
    bar->handleRect = handle;
    scroll->verticalScrollbar = bar;
    engine.Frame(0.02f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // top of the content
    EXPECT_NEAR(bar->value(), 1, 1e-4);
    EXPECT_NEAR(bar->size(), 0.4f, 1e-4);
    EXPECT_NEAR(handle->GetScreenRect().yMax(), 740, 1e-3);  // handle at the top of the bar
    bar->SetValue(0.5f);  // the bar moves the content
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4);
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3);
    bar->SetValue(1);

    const float y = 540 + 200 - 100;  // the item's centre on screen
    Step(960, y, false);
    Step(960, y, true);
    Step(960, y + 4, true);  // below the drag threshold: still a click
    Step(960, y, true);
    Step(960, y, false);
    EXPECT_EQ(clicks, 1);

    Step(960, y, true);
    Step(960, y + 30, true);
    Step(960, y + 60, true);
    Step(960, y + 60, false);
    EXPECT_EQ(clicks, 1);  // the drag took the press
    EXPECT_NEAR(content->anchoredPosition().y, 60, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 60.0f / 600, 1e-4);
    EXPECT_NEAR(bar->value(), 1 - 60.0f / 600, 1e-4);  // and the content moves the bar

    // The wheel scrolls too, and the content never leaves its edges.
    events.SetPointer({{960, y}, false, false, true, {0, -100}});
    engine.Frame(0.02f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);

    // Scrolled above the viewport, the item is on the screen but outside the mask: not hit.
    EXPECT_NEAR(itemRect->GetScreenRect().center().y, y + 600, 1e-3);
    EXPECT_EQ(events.RaycastAt({960, y + 600}), nullptr);
}

}  // namespace
}  // namespace engine::test
