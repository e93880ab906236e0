#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/core/DragReceiver.h"
#include "game/core/SuperButton.h"

using namespace engine;
using namespace VexoTools::Common;

namespace {

class ScrollArea : public Component, public DragReceiver {
public:
    Vector2 scrolled;
    int begins = 0, ends = 0;
    void OnBeginDrag(const PointerEvent&) override { ++begins; }
    void OnDrag(const PointerEvent& e) override { scrolled += e.delta; }
    void OnEndDrag(const PointerEvent&) override { ++ends; }
};

struct DragCase {
    const char* what;
    std::vector<Vector2> moves;
    Vector2 release;
    bool clicks;
};

TEST(SuperButtonTest, ClicksOnlyWhenThePointerHardlyMoved) {
    const std::vector<DragCase> cases{
        {"no drag", {}, {100, 100}, true},
        {"12 units away", {{6, 0}, {6, 0}}, {112, 100}, false},
        {"5 there and back", {{5, 0}, {-5, 0}}, {100, 100}, true},
        {"6 there and back", {{6, 0}, {-6, 0}}, {100, 100}, false},
        {"released 11 units off without drag", {}, {111, 100}, false},
    };
    for (const auto& c : cases) {
        Engine engine;
        auto* scroll = GameObject::Create("Scroll")->AddComponent<ScrollArea>();
        auto* go = GameObject::Create("Button", scroll->gameObject());
        go->transform().SetLocalScale({2, 2, 1});
        auto* b = go->AddComponent<SuperButton>();
        b->dragReceiver = scroll;
        int clicks = 0;
        b->onClick.AddListener([&] { ++clicks; });

        Vector2 pos{100, 100};
        b->OnPointerDown({pos, {}});
        EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.8f) << c.what;
        if (!c.moves.empty()) b->OnBeginDrag({pos, {}});
        for (Vector2 d : c.moves) {
            pos += d;
            b->OnDrag({pos, d});
        }
        if (!c.moves.empty()) b->OnEndDrag({pos, {}});
        b->OnPointerClick({c.release, {}});
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.0f) << c.what;
        EXPECT_EQ(scroll->begins, c.moves.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(scroll->scrolled, (pos - Vector2{100, 100})) << c.what;
    }
}

TEST(SuperButtonTest, LeavingTheButtonRestoresItsScale) {
    Engine engine;
    auto* b = GameObject::Create("Button")->AddComponent<SuperButton>();
    b->OnPointerDown({{0, 0}, {}});
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 0.9f);
    b->OnPointerExit();
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.0f);
}

}  // namespace
