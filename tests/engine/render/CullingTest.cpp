#include "RenderFixture.h"

namespace engine::test {
namespace {

class CullingTest : public RenderFixture {
protected:
    // A strip of one-unit ground tiles from x = -20 to x = length, with the camera at the origin.
    GameObject* BuildLevel(int length) {
        auto tile = Solid("ground", 90, 60, 30);
        GameObject* level = GameObject::Create("Level");
        for (int x = -20; x < length; ++x)
            Place(tile, static_cast<float>(x) + 0.5f, -4.5f)->transform().SetParent(&level->transform());
        return level;
    }
};

TEST_F(CullingTest, SpritesOutsideTheViewAreNotDrawn) {
    auto s = Solid("box", 255, 0, 0);
    Place(s, 0, 0);
    SpriteRenderer* far = Place(s, 50, 0);
    Place(s, 0, -20);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);

    // Moving into view is heard through the transform, also when a parent moves.
    far->transform().SetPosition({3, 0});
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
    GameObject* holder = GameObject::Create("holder");
    far->transform().SetParent(&holder->transform());
    holder->transform().SetPosition({100, 0});
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);

    // Disabled renderers and inactive objects are not drawn; re-enabled ones are.
    far->transform().SetParent(nullptr);
    far->transform().SetPosition({1, 1});
    far->SetEnabled(false);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    far->SetEnabled(true);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
    far->gameObject()->SetActive(false);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
}

TEST_F(CullingTest, DrawnCountIsFlatInLevelLength) {
    DestroyImmediate(BuildLevel(100));
    BuildLevel(100);
    renderer->Render();
    const int shortLevel = renderer->stats().spritesDrawn;
    // 320 x 180 at half-height 5: the view is 17.8 units wide, so 18 or 19 tiles touch it.
    EXPECT_GE(shortLevel, 18);
    EXPECT_LE(shortLevel, 19);

    DestroyImmediate(GameObject::Find("Level"));
    BuildLevel(1000);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, shortLevel);
    EXPECT_EQ(renderer->stats().drawCalls, 1);  // one texture: one batch
}

TEST_F(CullingTest, EveryRendererOnAnObjectFollowsItsMoves) {
    // Two renderers on one object hear its moves; removing either leaves the other listening.
    auto s = Solid("box", 255, 0, 0);
    for (int removed : {0, 1}) {
        SpriteRenderer* first = Place(s, 50, 0);
        GameObject* o = first->gameObject();
        auto* second = o->AddComponent<SpriteRenderer>();
        second->SetSprite(s);
        o->transform().SetPosition({1, 0});
        renderer->Render();
        EXPECT_EQ(renderer->stats().spritesDrawn, 2) << removed;
        engine.DestroyImmediate(removed == 0 ? static_cast<Component*>(first) : second);
        o->transform().SetPosition({60, 0});
        renderer->Render();
        EXPECT_EQ(renderer->stats().spritesDrawn, 0) << removed;
        o->transform().SetPosition({2, 0});
        renderer->Render();
        EXPECT_EQ(renderer->stats().spritesDrawn, 1) << removed;
        DestroyImmediate(o);
    }
}

}  // namespace
}  // namespace engine::test
