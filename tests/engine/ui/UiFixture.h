#pragma once
// An engine with the UI's event system and a 1920 x 1080 canvas, headless.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

using namespace engine::ui;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1920, 1080);
        engine.AddSystem(&events);
        GameObject* c = GameObject::Create("Canvas");
        canvas = c->AddComponent<Canvas>();
        c->AddComponent<RectTransform>();
    }
    void TearDown() override { engine.RemoveSystem(&events); }

    // A rectangle under `parent` (the canvas when null) centred at (x, y) from the canvas centre.
    RectTransform* Box(const char* name, float x, float y, float w, float h, GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent ? parent : canvas->gameObject());
        auto* r = o->AddComponent<RectTransform>();
        r->SetAnchoredPosition({x, y});
        r->SetSizeDelta({w, h});
        return r;
    }
    Button* MakeButton(const char* name, float x, float y, float w, float h, int* clicks, GameObject* parent = nullptr) {
        RectTransform* r = Box(name, x, y, w, h, parent);
        r->gameObject()->AddComponent<Image>();
        auto* b = r->gameObject()->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // One frame with the pointer at screen pixel (x, y).
    void Step(float x, float y, bool down, bool fromKey = false) {
        events.SetPointer({{x, y}, down, fromKey, true, {}});
        engine.Frame(0.02f);
    }
    void Tap(float x, float y) {
        Step(x, y, false);
        Step(x, y, true);
        Step(x, y, false);
    }

    Engine engine;
    EventSystem events;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
