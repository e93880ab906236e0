#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <functional>

#include "RenderFixture.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y), counted from the picture's top-left corner.
Rgb Probe(SDL_Surface* s, int x, int y) {
    Uint32 px = 0;
    std::memcpy(&px, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return {r, g, b};
}

void ExpectNear(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 3) << where;
    EXPECT_NEAR(got.g, want.g, 3) << where;
    EXPECT_NEAR(got.b, want.b, 3) << where;
}

using ScreenshotTest = RenderFixture;

TEST_F(ScreenshotTest, PixelsOfKnownSpritesLandWhereTheCameraPutsThem) {
    camera->backgroundColor = {0, 0, 1, 1};
    // 18 pixels per unit (180 px / 10 units); the screen centre is world (0, 0).
    Place(Solid("red", 255, 0, 0), -5, 0);
    Place(Solid("green", 0, 255, 0), 5, 2);
    // Overlapping pair: the higher order draws on top; a higher layer beats any order.
    Place(Solid("white", 255, 255, 255), 0, -3, 5);
    Place(Solid("black", 0, 0, 0), 0.5f, -3, 1);
    SortingLayer::Register("Front", 1);
    Place(Solid("cyan", 0, 255, 255), 3, -3, -10)->SetSortingLayerName("Front");
    Place(Solid("magenta", 255, 0, 255), 3, -3, 100);
    SpriteRenderer* half = Place(Solid("grey", 255, 255, 255), 6, -3);
    half->color = {1, 1, 1, 0.5f};  // over blue background
    Sprite edge = *Solid("yellow", 255, 255, 0);
    edge.pivot = {0, 5};  // on the left edge: flipped, the sprite reaches left of its position
    SpriteRenderer* flipped = Place(sprites.Add(edge), -6, -3);
    flipped->SetFlipX(true);

    const auto path = std::filesystem::temp_directory_path() / ("inchworm-shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer->SaveScreenshot(path.string()));
    SDL_Surface* shot = IMG_Load(path.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 180);
    auto at = [&](float wx, float wy) {
        return Probe(shot, static_cast<int>(160 + wx * 18), static_cast<int>(90 - wy * 18));
    };
    ExpectNear(at(-5, 0), {255, 0, 0}, "red sprite");
    ExpectNear(at(5, 2), {0, 255, 0}, "green sprite");
    ExpectNear(at(-2, 2), {0, 0, 255}, "background");
    ExpectNear(at(0.2f, -3), {255, 255, 255}, "higher order on top");
    ExpectNear(at(0.8f, -3), {0, 0, 0}, "lower order where uncovered");
    ExpectNear(at(3, -3), {0, 255, 255}, "higher layer beats higher order");
    ExpectNear(at(6, -3), {128, 128, 255}, "half alpha over blue");
    ExpectNear(at(-6.5f, -3), {255, 255, 0}, "flipped about its pivot");
    ExpectNear(at(-5.5f, -3), {0, 0, 255}, "flipped away from the unflipped side");
    SDL_FreeSurface(shot);
    std::filesystem::remove(path);
}

TEST_F(ScreenshotTest, ScreenToWorldAndBackAgree) {
    camera->transform().SetPosition({10, 2, -10});
    const Vector3 w = camera->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(w.x, 10 - 5 * 320.0f / 180.0f, 1e-4);
    EXPECT_NEAR(w.y, -3, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    const Vector3 s = camera->WorldToScreenPoint({10, 2, 0});
    EXPECT_NEAR(s.x, 160, 1e-3);
    EXPECT_NEAR(s.y, 90, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-4);
}

// A window run lets the pixels go once the device has them; by default a later renderer (a
// test's next window) can still upload them.
TEST_F(ScreenshotTest, PixelsStayForAnotherRendererUnlessFreedAfterUpload) {
    for (const bool freeAfterUpload : {false, true}) {
        SCOPED_TRACE(freeAfterUpload ? "freed after upload" : "kept");
        Texture::SetFreePixelsAfterUpload(freeAfterUpload);
        auto texture = sprites.AddTexture(2, 2, std::vector<uint8_t>(16, 255));
        EXPECT_NE(texture->Get(window->renderer()), nullptr);
        std::unique_ptr<Window> other = Window::Open({.title = "other", .width = 64, .height = 64, .hidden = true});
        ASSERT_TRUE(other);
        EXPECT_EQ(texture->Get(other->renderer()) != nullptr, !freeAfterUpload);
        Texture::ReleaseAll(other->renderer());
    }
    Texture::SetFreePixelsAfterUpload(false);
}

// Pixels handed over in bands (two here: red rows, then green ones), counting its reads; or none.
class BandSource : public TextureSource {
public:
    BandSource(int width, int height, bool fails) : width_(width), height_(height), fails_(fails) {}
    bool ReadRows(const Band& band) const override {
        ++reads;
        if (onRead) onRead();
        if (fails_) return false;
        const int half = height_ / 2;
        std::vector<uint8_t> red, green;
        for (int i = 0; i < width_ * half; ++i) red.insert(red.end(), {255, 0, 0, 255});
        for (int i = 0; i < width_ * (height_ - half); ++i) green.insert(green.end(), {0, 255, 0, 255});
        return band(0, half, red.data()) && band(half, height_ - half, green.data());
    }
    mutable int reads = 0;
    std::function<void()> onRead;

private:
    int width_, height_;
    bool fails_;
};

// A texture filled from a source gets every band in its place, is filled again for another
// renderer even when pixels are let go after upload (the source keeps them), and one whose source
// fails draws nothing and is not read again every frame.
TEST_F(ScreenshotTest, TexturesFromASourceFillBandByBandAndNeverLoseTheirPixels) {
    camera->backgroundColor = {0, 0, 1, 1};
    Texture::SetFreePixelsAfterUpload(true);
    auto good = std::make_unique<BandSource>(10, 20, false);
    const BandSource* goodSource = good.get();
    Sprite s;
    s.name = "banded";
    s.texture = sprites.AddTexture(10, 20, std::move(good));
    s.rect = {0, 0, 10, 20};
    s.pivot = {5, 10};
    s.pixelsPerUnit = 10;
    Place(sprites.Add(s), -3, 0);
    auto bad = std::make_unique<BandSource>(10, 20, true);
    const BandSource* badSource = bad.get();
    s.name = "broken";
    s.texture = sprites.AddTexture(10, 20, std::move(bad));
    Place(sprites.Add(s), 3, 0);

    const auto path = std::filesystem::temp_directory_path() / ("inchworm-bands-" + std::to_string(::getpid()) + ".png");
    for (int shotIndex = 0; shotIndex < 2; ++shotIndex) {
        ASSERT_TRUE(renderer->SaveScreenshot(path.string()));
        SDL_Surface* shot = IMG_Load(path.string().c_str());
        ASSERT_NE(shot, nullptr) << IMG_GetError();
        auto at = [&](float wx, float wy) { return Probe(shot, static_cast<int>(160 + wx * 18), static_cast<int>(90 - wy * 18)); };
        ExpectNear(at(-3, 0.5f), {255, 0, 0}, "the first band is the top rows");
        ExpectNear(at(-3, -0.5f), {0, 255, 0}, "the second band is below it");
        ExpectNear(at(3, 0), {0, 0, 255}, "a texture that cannot be filled draws nothing");
        SDL_FreeSurface(shot);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(goodSource->reads, 1);
    EXPECT_EQ(badSource->reads, 1);
    std::unique_ptr<Window> other = Window::Open({.title = "other", .width = 64, .height = 64, .hidden = true});
    ASSERT_TRUE(other);
    EXPECT_NE(sprites.Find("banded")->texture->Get(other->renderer()), nullptr);
    EXPECT_EQ(goodSource->reads, 2);
    EXPECT_EQ(sprites.Find("broken")->texture->Get(other->renderer()), nullptr);
    EXPECT_EQ(badSource->reads, 1);
    Texture::ReleaseAll(other->renderer());
    Texture::SetFreePixelsAfterUpload(false);
}

// A scene's first frame drops the pages that only the scene before it drew before it makes its own
// (the two never hold device memory at once), keeps the pages both draw, and makes a dropped page
// again from its source when a later scene draws it.
TEST_F(ScreenshotTest, ASceneDropsThePagesOfTheSceneBeforeMakingItsOwn) {
    struct Page {
        const BandSource* source;
        std::shared_ptr<Texture> texture;
    };
    auto page = [&](const std::string& name) {
        auto source = std::make_unique<BandSource>(10, 20, false);
        Page p{source.get(), nullptr};
        Sprite s;
        s.name = name;
        s.texture = p.texture = sprites.AddTexture(10, 20, std::move(source));
        s.rect = {0, 0, 10, 20};
        s.pivot = {5, 10};
        s.pixelsPerUnit = 10;
        sprites.Add(s);
        return p;
    };
    const Page shared = page("shared"), mapOnly = page("map"), levelOnly = page("level");
    bool mapHeldAtLevelUpload = true;
    const_cast<BandSource*>(levelOnly.source)->onRead = [&] { mapHeldAtLevelUpload = mapOnly.texture->OnDevice(); };
    auto scene = [&](const char* own) {
        return [this, own](Scene&) {
            GameObject* c = GameObject::Create("Main Camera");
            c->tag = "MainCamera";
            c->AddComponent<Camera>()->orthographicSize = 5;
            Place(sprites.Find("shared"), -3, 0);
            Place(sprites.Find(own), 3, 0);
        };
    };
    engine.RegisterScene("Map", scene("map"), 1);
    engine.RegisterScene("Level", scene("level"), 1);
    auto show = [&](const char* name) {
        engine.LoadScene(name);
        engine.Frame(1.0f / 60);
        renderer->Draw();
        renderer->Draw();
    };
    show("Map");
    EXPECT_TRUE(mapOnly.texture->OnDevice());
    show("Level");
    EXPECT_FALSE(mapHeldAtLevelUpload);
    EXPECT_FALSE(mapOnly.texture->OnDevice());
    EXPECT_TRUE(levelOnly.texture->OnDevice());
    show("Map");
    EXPECT_TRUE(mapOnly.texture->OnDevice());
    EXPECT_FALSE(levelOnly.texture->OnDevice());
    EXPECT_EQ(shared.source->reads, 1);
    EXPECT_EQ(mapOnly.source->reads, 2);
    EXPECT_EQ(levelOnly.source->reads, 1);
}

}  // namespace
}  // namespace engine::test
