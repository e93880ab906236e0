// Hit testing keeps each object's widget lists and its subtree's screen bounds between raycasts.
// Every case first raycasts, so that what it changes afterwards meets a filled cache.
#include <functional>

#include "UiFixture.h"
#include "engine/ui/RectMask2D.h"

namespace engine::test {
namespace {

class HitTest : public UiFixture {
protected:
    void TearDown() override {
        Screen::SetSize(1920, 1080);
        UiFixture::TearDown();
    }
    // A panel without a graphic at the canvas centre and a 40 x 40 image anchored at its top-right
    // corner but far outside it, at screen (1560, 840); and a second panel to move it to.
    struct Parts {
        RectTransform* panel;
        RectTransform* other;
        RectTransform* child;
    };
    Parts Build() {
        Parts p;
        p.panel = Box("panel", 0, 0, 200, 200);
        p.other = Box("other", -400, -200, 100, 100);
        p.child = Box("child", 500, 200, 40, 40, p.panel->gameObject());
        p.child->SetAnchors({1, 1}, {1, 1});
        p.child->gameObject()->AddComponent<Image>();
        return p;
    }
    GameObject* At(Vector2 p) { return events.RaycastAt(p); }
};

TEST_F(HitTest, AChildIsHitWhereverItsLayoutMovesIt) {
    const Vector2 start{1560, 840};
    struct Case {
        const char* change;
        std::function<void(Parts&)> apply;
        Vector2 now;  // the child's centre afterwards
    };
    const Case cases[] = {
        {"child moved", [](Parts& p) { p.child->SetAnchoredPosition({-500, -300}); }, {560, 340}},
        {"parent moved", [](Parts& p) { p.panel->SetAnchoredPosition({100, 0}); }, {1660, 840}},
        {"parent resized", [](Parts& p) { p.panel->SetSizeDelta({400, 400}); }, {1660, 940}},
        {"child's anchors", [](Parts& p) { p.child->SetAnchors({0, 0}, {0, 0}); }, {1360, 640}},
        {"parent scaled", [](Parts& p) { p.panel->transform().SetLocalScale({0.5f, 0.5f, 1}); }, {1260, 690}},
        {"re-parented", [](Parts& p) { p.child->transform().SetParent(&p.other->transform(), false); }, {1110, 590}},
        {"screen resized", [](Parts&) { Screen::SetSize(960, 540); }, {780, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Parts p = Build();
        GameObject* child = p.child->gameObject();
        ASSERT_EQ(At(start), child) << "outside its parent's rectangle, still hit";
        c.apply(p);
        EXPECT_EQ(At(c.now), child);
        EXPECT_EQ(At(c.now + Vector2{9, 9}), child);
        EXPECT_NE(At(start), child);
        DestroyImmediate(p.panel->gameObject());
        DestroyImmediate(p.other->gameObject());
        Screen::SetSize(1920, 1080);
    }
}

TEST_F(HitTest, HiddenDisabledAndMaskedSubtreesAreNotHit) {
    const Vector2 at{1560, 840};
    Parts p = Build();
    GameObject* child = p.child->gameObject();
    auto* image = child->GetComponent<Image>();
    ASSERT_EQ(At(at), child);

    p.panel->gameObject()->SetActive(false);
    EXPECT_EQ(At(at), nullptr);
    p.panel->gameObject()->SetActive(true);
    EXPECT_EQ(At(at), child);

    image->SetEnabled(false);
    EXPECT_EQ(At(at), nullptr);
    image->SetEnabled(true);
    image->raycastTarget = false;
    EXPECT_EQ(At(at), nullptr);
    image->raycastTarget = true;

    // A mask clips to the panel's own rectangle; disabled, it clips nothing.
    auto* mask = p.panel->gameObject()->AddComponent<RectMask2D>();
    EXPECT_EQ(At(at), nullptr);
    mask->SetEnabled(false);
    EXPECT_EQ(At(at), child);
}

TEST_F(HitTest, HandlersFollowComponentsAndParents) {
    int clicks = 0, outer = 0;
    RectTransform* box = Box("box", 0, 0, 100, 100);
    GameObject* g = box->gameObject();
    g->AddComponent<Image>();
    const Vector2 at{960, 540};
    EXPECT_EQ(events.ClickTargetAt(at), nullptr);

    // Added after the first look: found.
    auto* b = g->AddComponent<Button>();
    b->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(events.ClickTargetAt(at), g);
    Tap(at.x, at.y);
    EXPECT_EQ(clicks, 1);

    // Removed: gone, the object beneath takes nothing either.
    engine.DestroyImmediate(b);
    EXPECT_EQ(events.ClickTargetAt(at), nullptr);
    Tap(at.x, at.y);
    EXPECT_EQ(clicks, 1);

    // Moved under a button elsewhere, it sits at the button's place and clicks it; moved back
    // out, it is hit at the centre again and clicks no one.
    Button* host = MakeButton("host", -600, 0, 100, 100, &outer);
    const Vector2 hostAt{360, 540};
    g->transform().SetParent(&host->transform(), true);
    EXPECT_EQ(At(hostAt), g);
    EXPECT_EQ(At(at), nullptr);
    Tap(hostAt.x, hostAt.y);
    EXPECT_EQ(outer, 1);
    g->transform().SetParent(&canvas->transform(), true);
    EXPECT_EQ(At(at), g);
    EXPECT_EQ(events.ClickTargetAt(at), nullptr);

    // Its image removed, the box no longer blocks the host moved under it.
    host->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
    EXPECT_EQ(events.ClickTargetAt(at), nullptr);
    engine.DestroyImmediate(g->GetComponent<Image>());
    EXPECT_EQ(events.ClickTargetAt(at), host->gameObject());

    // Destroyed while the pointer rests on it: the next frames neither hit nor touch it.
    Step(at.x, at.y, false);
    host->GetComponent<RectTransform>()->SetAnchoredPosition({-600, 0});
    g->AddComponent<Image>();
    Step(at.x + 1, at.y, false);
    Destroy(g);
    Step(at.x + 1, at.y, false);
    Step(at.x, at.y, true);
    Step(at.x, at.y, false);
    EXPECT_EQ(At(at), nullptr);
    EXPECT_EQ(outer, 1);
}

}  // namespace
}  // namespace engine::test
