#pragma once
// Runs the UI: pointer events in the frame's UI phase, drawing over the world as a render layer,
// and typed text for the focused input field. Works headless too: layout and hit testing need
// only the screen size.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderLayer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UIFrame.h"

union SDL_Event;

namespace engine::ui {


// One frame's pointer, in screen pixels from the lower-left corner.
struct PointerState {
    Vector2 position;
    bool down = false;      // a button or finger is held
    bool fromKey = false;   // the press came from a key (Space, Up): it never reaches the UI
    bool present = true;    // a mouse always is; a finger only while it touches
    Vector2 scroll;         // wheel notches this frame
};

class EventSystem : public EngineSystem, public RenderLayer {
public:
    EventSystem();
    ~EventSystem() override;
    static EventSystem* current();

    // With useInput, each UI phase reads the pointer, typed text and editing keys from the input
    // module; without it (tests, tools) the pointer is what SetPointer last reported.
    bool useInput = false;
    void SetPointer(const PointerState& state) { pointer_ = state; }
    // Mouse wheel events from the window; true when the event was used.
    bool HandleSDLEvent(const SDL_Event& event);

    void UIEvents() override;
    void Render(Renderer& renderer) override;

    // The front-most raycast target at a screen point, and the object that a click there reaches.
    GameObject* RaycastAt(Vector2 screen) const;
    GameObject* ClickTargetAt(Vector2 screen) const;
    // Presses and releases at the centre of the object's rectangle through the hit testing; returns
    // the object that received the click, or nullptr when none did.
    GameObject* ClickAt(GameObject* target);

    InputField* focused() const { return focused_.get(); }
    void SetFocus(InputField* field);  // ends editing of the field focused before

private:
    void Process(const PointerState& state);
    void UpdateHover(GameObject* hit);

    PointerState pointer_;
    Vector2 pendingScroll_;
    bool prevDown_ = false;
    bool ignoringPress_ = false;
    Vector2 prevPosition_;
    PointerEventData data_;
    Ref<GameObject> press_, drag_, hover_;
    Ref<GameObject> lastHit_;  // the raycast's answer where the pointer last was
    bool hitKnown_ = false, prevPresent_ = false;
    GameObject* clicked_ = nullptr;
    Ref<InputField> focused_;
    EventSystem* previous_ = nullptr;
};

}  // namespace engine::ui
