#include "RenderFixture.h"

#include "engine/render/SpriteGrid.h"

namespace engine::test {
namespace {

class CullingTest : public RenderFixture {
protected:
    // A thin bar `length` units long, turning about its left end like a blade about its axle.
    std::shared_ptr<const Sprite> Bar(const std::string& name, float length) {
        Sprite s = *Solid(name, 200, 200, 0);
        s.rect.width = length * 10;
        s.rect.height = 2;
        s.pivot = {0, 1};
        return sprites.Add(std::move(s));
    }
    // Renderers whose quad meets the view, measured afresh.
    int CountInView(const std::vector<SpriteRenderer*>& all) const {
        const Rect view = camera->ViewRect();
        int n = 0;
        for (const SpriteRenderer* r : all) n += r->isActiveAndEnabled() && r->bounds().Overlaps(view) ? 1 : 0;
        return n;
    }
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

// Headless runs never draw, so nothing measures the listed sprites, and a level torn down and
// built again reuses their slots. After short levels rebuilt many times, a long one reusing every
// slot must not leave the list over its bound (it was then swept at every new listing, which made
// a build quadratic), and what is drawn afterwards is still the view's share.
TEST_F(CullingTest, RebuildsWithoutDrawingKeepTheListOfSpritesToMeasureBounded) {
    SpriteGrid& grid = SpriteGrid::Instance();
    DestroyImmediate(BuildLevel(2000));
    for (int round = 0; round < 40; ++round) DestroyImmediate(BuildLevel(300));
    BuildLevel(2000);
    EXPECT_LE(grid.dirtyListed(), 2 * grid.size() + 64);
    renderer->Render();
    EXPECT_GE(renderer->stats().spritesDrawn, 18);
    EXPECT_LE(renderer->stats().spritesDrawn, 19);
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

TEST_F(CullingTest, TurningSpritesAreDrawnAtEveryAngleThatMeetsTheView) {
    // The view spans x -8.9..8.9, y -5..5; cells are 8 units. Turning sprites on and near its edge,
    // turned about themselves or an ancestor, under parents that rotate and squash their axes.
    std::vector<SpriteRenderer*> all;
    auto bar = [&](float length, Vector2 at, Transform* parent = nullptr) {
        SpriteRenderer* r = Place(Bar("bar", length), 0, 0);
        if (parent) r->transform().SetParent(parent, false);
        r->transform().SetLocalPosition({at.x, at.y, 0});
        all.push_back(r);
        return r;
    };
    auto root = [](Vector3 at, float degrees, Vector3 scale) {
        Transform& t = GameObject::Create("holder")->transform();
        t.SetPosition(at);
        t.SetRotation(degrees);
        t.SetLocalScale(scale);
        return &t;
    };
    SpriteRenderer* blade = bar(6, {12, 0});  // reaches in when pointing left
    // Its parent's axes squash and shear it: 15 units long along one, 1.5 along the other.
    SpriteRenderer* skewed = bar(3, {0, 0}, root({-4, 18, 0}, -70, {5, 0.5f, 1}));
    // An arm turning about (0, 17), far above the view: what hangs from it reaches in at the bottom.
    Transform* arm = root({0, 17, 0}, 180, {1, 1, 1});
    bar(7, {0, -6}, arm)->transform().SetLocalRotation(-90);
    SpriteRenderer* nested = bar(7, {0, -8}, arm);  // also turns itself now and then
    SpriteRenderer* jumper = bar(2, {40, 0});       // far off, then moved in and out
    for (int f = 0; f < 120; ++f) {
        const auto a = static_cast<float>(f);
        blade->transform().SetLocalRotation(a * 7);
        skewed->transform().SetLocalRotation(90 - a * 11);  // filed first while short
        if (f == 1 || f == 61) nested->transform().SetLocalRotation(-90 + a);
        else arm->SetLocalRotation(180 + a * 5);
        jumper->transform().SetLocalRotation(a * 17);
        // Moves right after turns nobody has read: they must still be heard.
        if (f == 41) jumper->transform().SetLocalPosition({3, 0, 0});
        if (f == 80) jumper->transform().SetLocalPosition({-40, 0, 0});
        if (f == 95) blade->transform().SetLocalPosition({-12, 1, 0});
        renderer->Render();
        // Measuring reads every pose; between checks, turns off screen go unread and unheard.
        if (f % 3 == 0) {
            EXPECT_EQ(renderer->stats().spritesDrawn, CountInView(all)) << "frame " << f;
        }
    }
}

TEST_F(CullingTest, DeclaredSlidersAreDrawnWhereverTheyMoveWithinTheirBounds) {
    // The view spans x -8.9..8.9, y -5..5. Each mover declares a box its slides stay within, whose
    // far end lies off screen, and sweeps through the view and out again.
    std::vector<SpriteRenderer*> all;
    auto box = Solid("box", 255, 0, 0);
    // A bullet: flies left across the level.
    SpriteRenderer* bullet = Place(box, 40, 1);
    bullet->transform().DeclareMotion({-40, 1}, {40, 1});
    all.push_back(bullet);
    // A body bobbing below a parent that is turned and squashed: its box is in the parent's axes.
    Transform& holder = GameObject::Create("holder")->transform();
    holder.SetPosition({0, 3, 0});
    holder.SetRotation(90);
    holder.SetLocalScale({2, 0.5f, 1});
    Transform& body = GameObject::Create("body", holder.gameObject())->transform();
    body.SetLocalPosition({-20, 0, 0});
    body.DeclareMotion({-20, -4}, {20, 4});
    SpriteRenderer* gun = Place(Bar("gun", 2), 0, 0);  // below the body, turning about itself
    gun->transform().SetParent(&body, false);
    gun->transform().SetLocalPosition({0, 1, 0});
    all.push_back(gun);
    // A rock: turns and slides by one transform, as the physics writes its pose.
    SpriteRenderer* rock = Place(Bar("rock", 3), 30, -3);
    rock->transform().DeclareWorldMotion({-30, -4}, {30, -2});
    all.push_back(rock);
    for (int f = 0; f < 160; ++f) {
        const auto a = static_cast<float>(f);
        bullet->transform().SetPosition({40 - a * 0.5f, 1, 0});
        body.SetLocalPosition({-20 + a * 0.25f, f % 9 - 4.0f, 0});
        gun->transform().SetLocalRotation(a * 13);
        rock->transform().SetPosition({30 - a * 0.375f, -3 + (f % 5) * 0.25f, 0});
        rock->transform().SetRotation(-a * 23);
        renderer->Render();
        if (f % 2 == 0) {
            EXPECT_EQ(renderer->stats().spritesDrawn, CountInView(all)) << "frame " << f;
        }
    }
    EXPECT_TRUE(bullet->transform().motionDeclared() && body.motionDeclared() && rock->transform().motionDeclared());
}

TEST_F(CullingTest, ADeclaredSliderOffScreenIsNotPosedAndOneThatLeavesItsBoundsIsStillDrawn) {
    SpriteGrid& grid = SpriteGrid::Instance();
    auto box = Solid("box", 255, 0, 0);
    Place(box, 0, 0);
    std::vector<SpriteRenderer*> movers;
    for (int i = 0; i < 20; ++i) {
        movers.push_back(Place(box, 30 + static_cast<float>(i) * 4, 0));
        movers.back()->transform().DeclareMotion({20, -1}, {120, 1});
    }
    auto slide = [&](int f) {
        for (SpriteRenderer* r : movers) r->transform().Translate({-0.5f, 0.1f * static_cast<float>(f % 2 ? -1 : 1), 0});
        renderer->Render();
        EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    };
    renderer->Render();
    slide(0);  // the first slide files each by its whole box
    const uint64_t before = grid.measured();
    for (int f = 1; f < 10; ++f) slide(f);
    EXPECT_EQ(grid.measured(), before) << "sliders off screen were posed";

    // Out of its box into the view, after slides nobody read, by a local or a world move, or by
    // its parent: drawn all the same, and followed as any mover from then on.
    SpriteRenderer* jumper = movers[0];
    jumper->transform().SetLocalPosition({2, 0, 0});
    movers[1]->transform().SetPosition({-2, 2, 0});
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 3);
    EXPECT_FALSE(jumper->transform().motionDeclared());
    jumper->transform().SetLocalPosition({60, 0, 0});
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
    Transform& holder = GameObject::Create("holder")->transform();
    movers[2]->transform().SetParent(&holder);  // re-parented: the box meant the old axes
    holder.SetPosition({-34, 0, 0});
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 3);
}

TEST_F(CullingTest, FlippingASpriteMovesWhereItIsCulled) {
    // Pivot on its left edge, four units wide: it reaches to the right of its position, flipped
    // to the left. Just outside either edge of the view (x -8.9..8.9), one side meets it.
    Sprite s = *Solid("wide", 0, 255, 0, 40);
    s.name = "wide, pivot left";
    s.pivot = {0, 20};
    auto wide = sprites.Add(std::move(s));
    SpriteRenderer* left = Place(wide, -10.5f, 0);
    SpriteRenderer* right = Place(wide, 10.5f, 3);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    right->SetFlipX(true);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
    left->SetFlipX(true);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    EXPECT_EQ(CountInView({left, right}), 1);
    // Flipping up and down about a pivot on the bottom edge, likewise.
    Sprite t = *wide;
    t.name = "tall, pivot bottom";
    t.pivot = {20, 0};
    SpriteRenderer* top = Place(sprites.Add(std::move(t)), 0, 5.5f);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    top->SetFlipY(true);
    renderer->Render();
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
}

TEST_F(CullingTest, ASpriteOfAnotherSizeIsCulledByItsOwnQuad) {
    // A unit square just off the right edge (8.9); a frame four units wide reaches into the view.
    auto small = Solid("small", 255, 0, 0);
    auto wide = Solid("wide", 0, 255, 0, 40);
    Sprite other = *wide;
    other.name = "wide, next frame";
    auto wideToo = sprites.Add(std::move(other));
    Sprite shifted = *wide;
    shifted.name = "wide, pivot on its left edge";
    shifted.pivot = {0, 20};
    auto wideRight = sprites.Add(std::move(shifted));
    SpriteRenderer* r = Place(small, 10.5f, 0);
    const struct {
        const std::shared_ptr<const Sprite>& sprite;
        int drawn;
    } steps[] = {{small, 0}, {wide, 1}, {wideToo, 1}, {wideRight, 0}, {wide, 1}, {small, 0}};
    for (const auto& step : steps) {
        r->SetSprite(step.sprite);
        renderer->Render();
        EXPECT_EQ(renderer->stats().spritesDrawn, step.drawn) << step.sprite->name;
    }
}

}  // namespace
}  // namespace engine::test
