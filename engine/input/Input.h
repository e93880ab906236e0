#pragma once
// Touches, mouse and keys, one consistent state per frame. Events from SDL (HandleSDLEvent) or
// injected by tests and replays (Inject*) are queued; ReadInput, the first phase of a frame, turns
// the queue into this frame's state. A press and its release never share a frame: the release and
// everything after it wait for the next frame, so one tap always gives exactly one frame in which
// it "went down", however short it was.
//
// Positions are pixels with the origin at the bottom-left corner of the screen, y up (SDL's
// top-left positions are flipped with the screen height). Key names are SDL's key names in lower
// case: "space", "up", "escape", "f11", "i".
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int64_t fingerId = 0;
    Vector2 position;       // pixels, bottom-left origin
    TouchPhase phase = TouchPhase::Began;
};

class Input final : public EngineSystem {
public:
    // ---- this frame's state (neutral when no Input exists) ----
    static int touchCount();                       // touches down, plus those that ended this frame
    static const Touch& GetTouch(int index);       // 0 <= index < touchCount()
    static bool GetMouseButtonDown(int button);    // 0 left, 1 right, 2 middle: went down this frame
    static bool GetMouseButton(int button);        // held
    static bool GetMouseButtonUp(int button);      // went up this frame
    static Vector2 mousePosition();                // pixels, bottom-left origin
    static bool GetKeyDown(std::string_view name); // went down this frame
    static bool GetKey(std::string_view name);     // held
    static const std::string& inputString();       // UTF-8 text typed since the last frame

    // A tap for the worm: a touch began, the left button went down, or a step key went down.
    static bool WormTapDown();
    // The keys that step the worm (default "space" and "up"), process-wide; an empty list keeps the
    // defaults. Touches and the mouse always tap.
    static void SetStepKeys(std::vector<std::string> names);
    static const std::vector<std::string>& stepKeys();
    // The name of the first key that went down this frame, or empty (for binding keys).
    static std::string firstKeyDown();
    // The window lost the input focus this frame.
    static bool focusLost();
    // True when this frame's worm tap came from a key alone; keys never click the UI.
    static bool pressFromKey();

    // ---- holding back (a full-screen ad covers the game) ----
    // While held back every query above reads neutral, the keyboard and the worm's taps included;
    // only the UI's pointer (UiPointer) still sees presses, so the front-most panel takes them.
    static void HoldBack(bool held);
    static bool heldBack();
    struct PointerReading {
        bool touch = false;      // from the first touch, else the mouse
        Vector2 position;        // pixels, bottom-left origin
        bool down = false;       // held (a touch that ended this frame reads up)
        bool mouseWentDown = false;
    };
    static PointerReading UiPointer();

    // ---- feeding ----
    static void HandleSDLEvent(const SDL_Event& event);  // the window layer passes every polled event
    static void InjectTouch(int64_t fingerId, TouchPhase phase, Vector2 position);  // Began, Moved or Ended
    static void InjectMouseButton(int button, bool down, Vector2 position);
    static void InjectMouseMove(Vector2 position);
    static void InjectKey(std::string_view name, bool down);
    static void InjectText(std::string_view utf8);      // invalid UTF-8 is dropped
    static void InjectFocusLost();                       // releases every held input

    static void SetScreenSize(int width, int height);    // pixels, process-wide; converts SDL positions
    static int screenWidth();
    static int screenHeight();

    // Joins `engine`'s frame and becomes the current input until destroyed; must not outlive it.
    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void ReadInput() override;

    static constexpr int kMouseButtons = 3;
    static constexpr size_t kMaxQueuedEvents = 4096;  // beyond this, new events are dropped
    static constexpr size_t kMaxTextBytes = 1024;     // text per frame

private:
    enum class Kind { Touch, MouseButton, MouseMove, Key, Text, FocusLost };
    struct Queued {
        Kind kind;
        int64_t id = 0;             // finger id, mouse button
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        Vector2 position;
        std::string text;           // key name or UTF-8 text
    };
    struct KeyState {
        std::string name;
        bool held = false, wentDown = false, wentUp = false;
    };

    static Input* current();
    void Push(Queued e);
    bool Apply(const Queued& e);  // false when it must wait for the next frame
    bool ApplyTouch(const Queued& e);
    bool ApplyMouseButton(const Queued& e);
    bool ApplyKey(const Queued& e);
    bool ApplyFocusLost();
    Touch* FindTouch(int64_t id);
    KeyState* FindKey(std::string_view name);  // name lower-case already
    const KeyState* FindKeyAnyCase(std::string_view name) const;
    static Vector2 FromSDL(float x, float y);

    Engine& engine_;
    Input* previous_;
    std::deque<Queued> queue_;
    std::vector<Touch> touches_;
    std::vector<int64_t> touchesChanged_;  // ids that began or ended this frame
    bool mouseHeld_[kMouseButtons] = {}, mouseDown_[kMouseButtons] = {}, mouseUp_[kMouseButtons] = {};
    Vector2 mouse_;
    std::vector<KeyState> keys_;
    std::string text_;
    bool wormTap_ = false, wormTapFromKey_ = false;
    bool focusLost_ = false;
};

}  // namespace engine
