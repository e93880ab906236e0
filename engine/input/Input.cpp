/*
 * Turns touch, mouse, key, text and focus events into one steady state per frame, which the static
 * queries read through g_input. HandleSDLEvent translates SDL events and passes them to the Inject
 * functions, which check them and put them in the queue. ReadInput clears the last frame's
 * transitions, then applies events from the front of the queue until one answers false; that one
 * stays queued with everything behind it, so order is kept. The screen size, the step keys and the
 * hold-back flag live outside the object and outlast any Input.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The constructor points this at the new Input and the destructor puts the former one back. It is
// null when none exists, so each static function that uses it tests it first.
Input* g_input = nullptr;
int g_width = 1920, g_height = 1080;
bool g_droppedLogged = false;

// Names are cut to this many bytes both when queued and when looked up, so a longer name still
// matches itself.
constexpr size_t kMaxKeyName = 64;

std::string Lower(std::string_view s) {
    std::string out(s.substr(0, kMaxKeyName));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one (overlong forms, surrogates
// and code points above U+10FFFF are refused).
size_t Utf8Length(std::string_view s, size_t i) {
    // Bytes are read as unsigned: where char is signed, 0xC3 would be negative and pass the ASCII
    // test below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    // The lead byte gives the length and the top bits. For C3 A9, n is 2 and cp starts at 3; the
    // loop makes it (3 << 6) | 0x29 = 0xE9. A stray continuation byte such as 0x80 fits no pattern
    // and gives 0.
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is refused before the loop could read past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. C0 AF decodes to 0x2F, which is
    // below 0x80 and so overlong.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// GetTouch and inputString return references, so their neutral answers must be objects that
// outlive the call.
const Touch kNoTouch{};
const std::string kNoText;

}  // namespace

// The former current Input is remembered so that the destructor can restore it; nested Inputs must
// therefore end in the reverse order of their creation.
Input::Input(Engine& engine) : engine_(engine), previous_(g_input) {
    g_input = this;
    engine_.AddSystem(this);
}

Input::~Input() {
    engine_.RemoveSystem(this);
    g_input = previous_;
}

Input* Input::current() { return g_input; }

// ---- queries ----------------------------------------------------------------------------------

namespace {
// Tested when state is read, not when it is fed: events are still queued and applied while held
// back, so presses and releases stay in step for when the hold ends.
bool g_heldBack = false;
}  // namespace

void Input::HoldBack(bool held) { g_heldBack = held; }
bool Input::heldBack() { return g_heldBack; }

// Skips the hold-back test on purpose. A touch that ended this frame is still in the list, so the
// reading gives the place where it lifted with down false; once it is erased, the mouse takes over
// again.
Input::PointerReading Input::UiPointer() {
    PointerReading r;
    if (!g_input) return r;
    if (!g_input->touches_.empty()) {
        const Touch& t = g_input->touches_.front();
        r.touch = true;
        r.position = t.position;
        r.down = t.phase != TouchPhase::Ended;
    } else {
        r.position = g_input->mouse_;
        r.down = g_input->mouseHeld_[0];
    }
    // Filled in even when a touch supplies the position.
    r.mouseWentDown = g_input->mouseDown_[0];
    return r;
}

int Input::touchCount() { return g_input && !g_heldBack ? static_cast<int>(g_input->touches_.size()) : 0; }

const Touch& Input::GetTouch(int index) {
    // Where asserts are compiled out, a bad index gets the default Touch, whose phase is Began, so
    // callers must stay below touchCount(). While held back that count is 0 and no index is valid.
    assert(g_input && index >= 0 && index < touchCount() && "GetTouch: index outside 0..touchCount()-1");
    if (!g_input || index < 0 || index >= touchCount()) return kNoTouch;
    return g_input->touches_[static_cast<size_t>(index)];
}

bool Input::GetMouseButtonDown(int b) { return g_input && !g_heldBack && b >= 0 && b < kMouseButtons && g_input->mouseDown_[b]; }
bool Input::GetMouseButton(int b) { return g_input && !g_heldBack && b >= 0 && b < kMouseButtons && g_input->mouseHeld_[b]; }
bool Input::GetMouseButtonUp(int b) { return g_input && !g_heldBack && b >= 0 && b < kMouseButtons && g_input->mouseUp_[b]; }
Vector2 Input::mousePosition() { return g_input ? g_input->mouse_ : Vector2{}; }

bool Input::GetKeyDown(std::string_view name) {
    // Only keys that are held or changed this frame have an entry, so a null result means the key
    // is up and idle.
    const KeyState* k = g_input && !g_heldBack ? g_input->FindKeyAnyCase(name) : nullptr;
    return k && k->wentDown;
}

bool Input::GetKey(std::string_view name) {
    const KeyState* k = g_input && !g_heldBack ? g_input->FindKeyAnyCase(name) : nullptr;
    return k && k->held;
}

const std::string& Input::inputString() { return g_input && !g_heldBack ? g_input->text_ : kNoText; }
bool Input::WormTapDown() { return g_input && !g_heldBack && g_input->wormTap_; }
bool Input::pressFromKey() { return g_input && !g_heldBack && g_input->wormTapFromKey_; }
bool Input::focusLost() { return g_input && g_input->focusLost_; }

namespace {
std::vector<std::string>& StepKeyList() {
    // A local static is built on first use, so the defaults are in place however early a caller
    // asks.
    static std::vector<std::string> keys{"space", "up"};
    return keys;
}
}  // namespace

void Input::SetStepKeys(std::vector<std::string> names) {
    // ReadInput looks these names up with FindKey, which compares exactly, so they must be lowered
    // here.
    for (std::string& n : names) n = Lower(n);
    // InjectKey refuses empty names, so an empty entry could never match. Removing them first lets
    // a list of nothing but empty names fall back to the defaults.
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    StepKeyList() = names.empty() ? std::vector<std::string>{"space", "up"} : std::move(names);
}

const std::vector<std::string>& Input::stepKeys() { return StepKeyList(); }

std::string Input::firstKeyDown() {
    // Entries are appended as presses are applied, so of two keys pressed in the same frame the
    // earlier one is returned.
    if (g_input && !g_heldBack)
        for (const KeyState& k : g_input->keys_)
            if (k.wentDown) return k.name;
    return "";
}

void Input::SetScreenSize(int width, int height) {
    // Zero or negative sizes become 1, so the stored size is always positive.
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}
int Input::screenWidth() { return g_width; }
int Input::screenHeight() { return g_height; }

// ---- feeding ----------------------------------------------------------------------------------

void Input::Push(Queued e) {
    // When the queue is full the new event is lost and the older ones keep their order. The
    // warning is logged once per process, since the flag is not reset.
    if (queue_.size() >= kMaxQueuedEvents) {
        if (!g_droppedLogged) Log::Warning("input: event queue full, dropping events");
        g_droppedLogged = true;
        return;
    }
    queue_.push_back(std::move(e));
}

void Input::InjectTouch(int64_t fingerId, TouchPhase phase, Vector2 position) {
    assert(g_input && "InjectTouch: no Input exists");
    if (!g_input || phase == TouchPhase::Stationary) return;  // stationary is derived, never sent
    g_input->Push({Kind::Touch, fingerId, phase, false, position, {}});
}

void Input::InjectMouseButton(int button, bool down, Vector2 position) {
    assert(g_input && "InjectMouseButton: no Input exists");
    // ApplyMouseButton uses the number as an array index without a further test, so the range must
    // be enforced here.
    if (!g_input || button < 0 || button >= kMouseButtons) return;
    g_input->Push({Kind::MouseButton, button, TouchPhase::Began, down, position, {}});
}

void Input::InjectMouseMove(Vector2 position) {
    assert(g_input && "InjectMouseMove: no Input exists");
    if (g_input) g_input->Push({Kind::MouseMove, 0, TouchPhase::Began, false, position, {}});
}

void Input::InjectKey(std::string_view name, bool down) {
    assert(g_input && "InjectKey: no Input exists");
    if (!g_input || name.empty()) return;
    // Stored in lower case because ApplyKey and FindKeyAnyCase compare against names that are
    // lowered already.
    g_input->Push({Kind::Key, 0, TouchPhase::Began, down, {}, Lower(name)});
}

void Input::InjectText(std::string_view utf8) {
    assert(g_input && "InjectText: no Input exists");
    if (!g_input) return;
    std::string valid;
    // Copies whole sequences and steps over one byte at each bad one, so reading resumes at the
    // next valid character: the bytes 61 FF 62 give "ab".
    for (size_t i = 0; i < utf8.size() && valid.size() < kMaxTextBytes;) {
        const size_t n = Utf8Length(utf8, i);
        if (n == 0) {
            ++i;
            continue;
        }
        valid.append(utf8.substr(i, n));
        i += n;
    }
    if (!valid.empty()) g_input->Push({Kind::Text, 0, TouchPhase::Began, false, {}, std::move(valid)});
}

void Input::InjectFocusLost() {
    assert(g_input && "InjectFocusLost: no Input exists");
    if (g_input) g_input->Push({Kind::FocusLost, 0, TouchPhase::Began, false, {}, {}});
}

// With a height of 1080, SDL's y of 270 becomes 810. The height in force when the event arrives
// counts; positions already queued are not converted again after a resize.
Vector2 Input::FromSDL(float x, float y) { return {x, static_cast<float>(g_height) - y}; }

void Input::HandleSDLEvent(const SDL_Event& e) {
    if (!g_input) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;  // held keys are state, not a stream of presses
            // SDL gives an empty name for a key it cannot name; such keys are ignored.
            if (const char* name = SDL_GetKeyName(e.key.keysym.sym); name && *name)
                InjectKey(name, e.type == SDL_KEYDOWN);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the finger events carry it
            // Maps SDL's numbering to 0 left, 1 right, 2 middle; other buttons give -1 and are
            // dropped.
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0)
                InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                  FromSDL(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                InjectMouseMove(FromSDL(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse events carry it
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            // SDL reports fingers as fractions of the window, so they are scaled to pixels before
            // the flip: (0.5, 0.25) on 1920 x 1080 becomes (960, 810).
            InjectTouch(e.tfinger.fingerId, phase,
                        FromSDL(e.tfinger.x * static_cast<float>(g_width), e.tfinger.y * static_cast<float>(g_height)));
            return;
        }
        case SDL_TEXTINPUT:
            InjectText(std::string_view(e.text.text, strnlen(e.text.text, sizeof(e.text.text))));
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InjectFocusLost();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetScreenSize(e.window.data1, e.window.data2);
            return;
        default:
            return;
    }
}

// ---- one frame --------------------------------------------------------------------------------

void Input::ReadInput() {
    // Last frame's transitions become plain state.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    // Ended touches must be gone by now, or a lifted finger would turn Stationary and stay in the
    // list.
    for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
    touchesChanged_.clear();
    for (int b = 0; b < kMouseButtons; ++b) mouseDown_[b] = mouseUp_[b] = false;
    // Released keys go before any event is applied. ApplyKey relies on this: an entry that is not
    // held can then only be one released in the current frame.
    std::erase_if(keys_, [](const KeyState& k) { return !k.held; });
    for (KeyState& k : keys_) k.wentDown = k.wentUp = false;
    text_.clear();
    focusLost_ = false;

    while (!queue_.empty() && Apply(queue_.front())) queue_.pop_front();

    // Worked out after the queue has been applied and stored, so every caller sees the same tap
    // for the whole frame. A touch that began and moved in one frame still counts, as ApplyTouch
    // keeps its Began phase.
    const bool touchBegan = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; });
    const bool pointer = touchBegan || mouseDown_[0];
    const auto wentDown = [this](std::string_view name) {
        const KeyState* k = FindKey(name);
        return k && k->wentDown;
    };
    const auto& steps = StepKeyList();
    const bool key = std::any_of(steps.begin(), steps.end(), wentDown);
    wormTap_ = pointer || key;
    // A key and a click in the same frame count as a pointer tap.
    wormTapFromKey_ = key && !pointer;
}

bool Input::Apply(const Queued& e) {
    switch (e.kind) {
        case Kind::Touch: return ApplyTouch(e);
        case Kind::MouseButton: return ApplyMouseButton(e);
        case Kind::MouseMove: mouse_ = e.position; return true;
        case Kind::Key: return ApplyKey(e);
        case Kind::Text:
            // Text that would pass the frame's limit is dropped as a whole event, never split
            // inside a character. It still answers true, so it cannot block the queue.
            if (text_.size() + e.text.size() <= kMaxTextBytes) text_ += e.text;
            return true;
        case Kind::FocusLost: return ApplyFocusLost();
    }
    return true;
}

Touch* Input::FindTouch(int64_t id) {
    for (Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

Input::KeyState* Input::FindKey(std::string_view name) {
    for (KeyState& k : keys_)
        if (k.name == name) return &k;
    return nullptr;
}

// As FindKey(Lower(name)), without making the lowered copy: game code asks for a few keys every frame.
const Input::KeyState* Input::FindKeyAnyCase(std::string_view name) const {
    name = name.substr(0, kMaxKeyName);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const KeyState& k : keys_)
        if (k.name.size() == name.size() && std::equal(name.begin(), name.end(), k.name.begin(), [&](char a, char b) { return lower(a) == b; }))
            return &k;
    return nullptr;
}

bool Input::ApplyTouch(const Queued& e) {
    // True when this finger has already begun or ended in this frame. Began, Ended, Began for one
    // finger thus spreads over three frames: the first shows Began, the second Ended, the third
    // Began again.
    const bool changed = std::find(touchesChanged_.begin(), touchesChanged_.end(), e.id) != touchesChanged_.end();
    Touch* t = FindTouch(e.id);
    switch (e.phase) {
        case TouchPhase::Began:
            if (changed) return false;
            if (t) return true;  // already down: a duplicate
            touches_.push_back({e.id, e.position, TouchPhase::Began});
            touchesChanged_.push_back(e.id);
            return true;
        case TouchPhase::Moved:
            // Two cases in one answer: a move of an unknown finger gives true and is dropped,
            // while a move after this frame's end gives false and waits.
            if (!t || t->phase == TouchPhase::Ended) return !t;  // moves after an end wait for the next frame
            t->position = e.position;
            // Began is kept so that the start of the touch is not hidden; only its position
            // follows the move.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
            if (!t || t->phase == TouchPhase::Ended) return true;  // a duplicate
            if (changed) return false;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            touchesChanged_.push_back(e.id);
            return true;
        case TouchPhase::Stationary:
            return true;
    }
    return true;
}

bool Input::ApplyMouseButton(const Queued& e) {
    const auto b = static_cast<size_t>(e.id);
    mouse_ = e.position;
    if (e.down) {
        if (mouseHeld_[b]) return true;
        // A press after a release in the same frame waits, as does a release after a press below,
        // so mouseDown_ and mouseUp_ are never both set for one button.
        if (mouseUp_[b]) return false;
        mouseHeld_[b] = mouseDown_[b] = true;
    } else {
        if (!mouseHeld_[b]) return true;
        if (mouseDown_[b]) return false;
        mouseHeld_[b] = false;
        mouseUp_[b] = true;
    }
    return true;
}

bool Input::ApplyKey(const Queued& e) {
    KeyState* k = FindKey(e.text);
    if (e.down) {
        if (k && k->held) return true;
        // The entry is still here because the key was released this frame; a new press must wait
        // until that release has been seen.
        if (k && k->wentUp) return false;
        if (!k) k = &keys_.emplace_back(KeyState{e.text});
        k->held = k->wentDown = true;
    } else {
        if (!k || !k->held) return true;
        if (k->wentDown) return false;
        k->held = false;
        k->wentUp = true;
    }
    return true;
}

bool Input::ApplyFocusLost() {
    // A press of this frame keeps its frame; the release follows in the next one.
    const bool pressedNow = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; }) ||
                            std::any_of(std::begin(mouseDown_), std::end(mouseDown_), [](bool d) { return d; }) ||
                            std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.wentDown; });
    // Answering false keeps the event at the front, so the next ReadInput tries it again once the
    // presses have become plain held state.
    if (pressedNow) return false;
    focusLost_ = true;
    // Ended touches are also marked as changed, so the same finger coming down again waits a
    // frame. Real releases that arrive later find nothing held and are dropped as duplicates.
    for (Touch& t : touches_)
        if (t.phase != TouchPhase::Ended) {
            t.phase = TouchPhase::Ended;
            touchesChanged_.push_back(t.fingerId);
        }
    for (int b = 0; b < kMouseButtons; ++b)
        if (mouseHeld_[b]) {
            mouseHeld_[b] = false;
            mouseUp_[b] = true;
        }
    for (KeyState& k : keys_)
        if (k.held) {
            k.held = false;
            k.wentUp = true;
        }
    return true;
}

}  // namespace engine
