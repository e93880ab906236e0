/*
 * Builds the scene that render tests share: SetUp opens the window, puts a renderer on it and
 * creates the main camera. Tests then make a sprite with Solid, pass it to Place, and draw through
 * the renderer.
 */
#pragma once
// A hidden window with a renderer, an engine, and solid-colour test sprites.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"

namespace engine::test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = Window::Open({.title = "test", .width = 320, .height = 180, .hidden = true}, &error);
        // A fatal failure returns here and the test body is skipped, so no renderer is built on a
        // null window.
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>(*window);
        GameObject* c = GameObject::Create("Main Camera");
        c->tag = "MainCamera";
        camera = c->AddComponent<Camera>();
        // Half-height 5 makes 180 pixels span 10 units: 18 pixels per unit, about 17.8 units
        // across.
        camera->orthographicSize = 5;
    }
    // Runs before the members are destroyed, so the sprites are cleared while window and renderer
    // still exist.
    void TearDown() override { sprites.Clear(); }

    // A sprite of `px` x `px` pixels in one colour, pivot in its centre, 10 pixels per unit.
    std::shared_ptr<const Sprite> Solid(const std::string& name, uint8_t r, uint8_t g, uint8_t b, int px = 10) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < px * px; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        Sprite s;
        s.name = name;
        s.texture = sprites.AddTexture(px, px, std::move(rgba));
        s.rect = {0, 0, static_cast<float>(px), static_cast<float>(px)};
        // In pixels: px = 40 gives {20, 20}, the centre of a sprite four units wide.
        s.pivot = {px * 0.5f, px * 0.5f};
        s.pixelsPerUnit = 10;
        return sprites.Add(std::move(s));
    }
    SpriteRenderer* Place(const std::shared_ptr<const Sprite>& s, float x, float y, int order = 0) {
        GameObject* o = GameObject::Create(s->name);
        o->transform().SetPosition({x, y});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(s);
        r->sortingOrder = order;
        return r;
    }

    // Members are destroyed bottom up, so the renderer goes before the window it refers to.
    Engine engine;
    SpriteSource sprites;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

}  // namespace engine::test
