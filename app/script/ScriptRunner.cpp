/*
 * Plays a parsed script against the running engine, a little per frame. Each BeforeFrame call
 * first books the frame that ran since the last call, then runs steps in order until one has to
 * wait; Run answers true for finished and false for "call again". A waiting step keeps its
 * progress in members shared by all steps, which works because one step is under way at a time and
 * begun_ marks its first call. Helpers report a failed check by throwing Failure, which
 * BeforeFrame turns into the final status and report.
 */
#include "app/script/ScriptRunner.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <charconv>
#include <cstring>

#include "app/script/ObjectLookup.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/race/RaceBot.h"

namespace inchworm {
namespace {

using engine::GameObject;
using engine::ui::EventSystem;

// Float frame times add up to a hair under round seconds; this much short still counts.
constexpr double kTimeSlack = 1e-6;

struct Failure {
    std::string reason;
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Seconds(double s) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, s);
    return std::string(buf, r.ptr) + " s";
}

// The object a step names: missing and duplicate names fail the step.
GameObject* Require(const engine::Engine& engine, const std::string& name) {
    const auto r = ObjectLookup::Find(engine, name);
    // Find leaves the object null for a duplicate too, so this test must come first or the step
    // would report a missing object.
    if (!r.duplicate.empty()) throw Failure{"the name " + Quote(name) + " is not unique: " + r.duplicate};
    if (!r.object) throw Failure{"no object named " + Quote(name)};
    return r.object;
}

// Like Require, but an object that is not there yet is null (until-* steps wait for it).
GameObject* Optional(const engine::Engine& engine, const std::string& name) {
    const auto r = ObjectLookup::Find(engine, name);
    // A duplicate fails at once even while waiting, as no one object could be meant.
    if (!r.duplicate.empty()) throw Failure{"the name " + Quote(name) + " is not unique: " + r.duplicate};
    return r.object;
}

void RequireActive(GameObject* g) {
    if (g->activeInHierarchy()) return;
    const GameObject* off = g;
    // Each inactive parent on the way up replaces the last, so off ends as the topmost one. With
    // Canvas and Menu both off, Canvas/Menu/Play reports Canvas, the one to switch on first.
    for (const GameObject* at = g; at; at = at->transform().parent() ? at->transform().parent()->gameObject() : nullptr)
        if (!at->activeSelf()) off = at;
    throw Failure{off == g ? "it is inactive" : "it is inactive (" + ObjectLookup::PathOf(off) + " is off)"};
}

EventSystem& RequireEvents() {
    EventSystem* events = EventSystem::current();
    if (!events) throw Failure{"there is no UI event system"};
    return *events;
}

// The first object from `g` upwards with an enabled component taking pointer events of kind I.
template <class I>
GameObject* HandlerAbove(GameObject* g) {
    for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
        for (const auto& c : g->components())
            if (c->enabled() && dynamic_cast<I*>(c.get())) return g;
    return nullptr;
}

// The screen centre of a UI element that must be the front-most thing there.
engine::Vector2 FrontCentre(const EventSystem& events, GameObject* target) {
    RequireActive(target);
    auto* rect = target->GetComponent<engine::ui::RectTransform>();
    if (!rect) throw Failure{"it is not a UI element"};
    const engine::Vector2 centre = rect->GetScreenRect().center();
    GameObject* hit = events.RaycastAt(centre);
    if (!hit) throw Failure{"nothing at its centre takes the pointer"};
    // A hit on a child, such as a button's label, counts as a hit on the target.
    if (!ObjectLookup::IsWithin(hit, target)) throw Failure{"it is covered by " + ObjectLookup::PathOf(hit)};
    return centre;
}

// The text an object shows: an input field's value, else its label's.
std::string TextOf(GameObject* g) {
    // The input field goes first, so on an object with both components its value is the one
    // compared.
    if (auto* f = g->GetComponent<engine::ui::InputField>()) return f->text();
    if (auto* t = g->GetComponent<engine::ui::Text>()) return t->text();
    throw Failure{"it has no text"};
}

// The sprite an object shows: its sprite renderer's, else its image's.
std::string SpriteOf(GameObject* g) {
    std::shared_ptr<const engine::Sprite> sprite;
    // A sprite renderer decides even when it holds no sprite; the result is then an empty name,
    // which a step can expect with "".
    if (auto* r = g->GetComponent<engine::SpriteRenderer>()) sprite = r->sprite();
    else if (auto* i = g->GetComponent<engine::ui::Image>()) sprite = i->sprite();
    else throw Failure{"it shows no sprite"};
    return sprite ? sprite->name : "";
}

engine::Input& RequireInput(const engine::Engine& engine) {
    auto* input = engine.FindSystem<engine::Input>();
    if (!input) throw Failure{"there is no input system"};
    return *input;
}

// A plain entry's value as text: integers in decimal.
bool PlainValue(const engine::PlayerPrefs& store, const std::string& key, std::string& out) {
    if (!store.HasKey(key)) return false;
    // Reading with two different defaults tells the type: a stored integer comes back the same
    // twice, while 0 and 1 mean the defaults came back and the entry is read as a string. HasKey
    // must come first, since a missing key would give the defaults too.
    const int a = store.GetInt(key, 0), b = store.GetInt(key, 1);
    out = a == b ? std::to_string(a) : store.GetString(key);
    return true;
}

// The whole text must be an int: "12a" and 3000000000, which overflows, both give false.
bool ParseInt(const std::string& s, int& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

}  // namespace

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

bool ScriptRunner::TakesScreenshots() const {
    for (const Script::Step& s : script_.steps())
        if (s.op == Script::Op::Screenshot) return true;
    return false;
}

ScriptRunner::Status ScriptRunner::BeforeFrame(engine::Engine& engine) {
    // Done and Failed are final; later calls repeat the status and run nothing.
    if (status_ != Status::Running) return status_;
    const int frame = engine::Time::frameCount();
    // Time is booked just when the frame number has changed since an earlier call, so calling
    // twice within a frame counts it once.
    frameJustRan_ = lastFrame_ >= 0 && frame != lastFrame_;
    if (frameJustRan_) {
        elapsed_ += engine::Time::unscaledDeltaTime();
        // Done before the steps, so a step in this call already sees the moved clock.
        if (clockRuns_) engine::WallClock::Advance(engine::Time::unscaledDeltaTime());
    }
    lastFrame_ = frame;

    const auto& steps = script_.steps();
    // Several steps can finish in one call: a check written after a click runs at once, with no
    // frame between. An effect that needs a frame to show wants a frames or until step first.
    while (next_ < steps.size()) {
        const Script::Step& step = steps[next_];
        bool finished = false;
        try {
            finished = Run(step, engine);
        } catch (const Failure& f) {
            status_ = Status::Failed;
            report_ = "script: failed at line " + std::to_string(step.line) + ": " + step.text + ": " + f.reason;
            return status_;
        } catch (const std::exception& e) {
            status_ = Status::Failed;
            report_ = "script: failed at line " + std::to_string(step.line) + ": " + step.text + ": " + e.what();
            return status_;
        }
        if (!finished) return status_;
        ++next_;
        begun_ = false;
        frameJustRan_ = false;  // the frame that just ran belonged to the finished step
    }
    status_ = Status::Done;
    report_ = "script: ok";
    return status_;
}

void ScriptRunner::Stop(const std::string& reason) {
    // A script that has ended keeps its first verdict.
    if (status_ != Status::Running) return;
    status_ = Status::Failed;
    const auto& steps = script_.steps();
    // There is no current step when the script is empty and Stop comes before the first
    // BeforeFrame call.
    if (next_ < steps.size())
        report_ = "script: failed at line " + std::to_string(steps[next_].line) + ": " + steps[next_].text + ": " + reason;
    else
        report_ = "script: failed: " + reason;
}

// Counts frames that have run since the step began. With 2, the first call sets 2, and the calls
// after the next two frames bring 1 and then 0, which finishes; with 0 the first call finishes at
// once.
bool ScriptRunner::Frames(bool first, long frames) {
    if (first) framesLeft_ = frames;
    else if (frameJustRan_) --framesLeft_;
    return framesLeft_ <= 0;
}

bool ScriptRunner::Run(const Script::Step& s, engine::Engine& engine) {
    using Op = Script::Op;
    // True once per step; the step sets its deadline, count or phase then, and later calls go on
    // from there.
    const bool first = !begun_;
    begun_ = true;
    switch (s.op) {
        case Op::Wait:
            // elapsed_ runs on from step to step, so the end is fixed once: a wait of 2 begun at
            // 10.5 ends at 12.5.
            if (first) deadline_ = elapsed_ + s.seconds;
            return elapsed_ >= deadline_ - kTimeSlack;
        case Op::Frames: return Frames(first, s.frames);
        case Op::Click: return Click(s, engine);
        case Op::Tap:
            if (first) {
                // Called for its check alone: without an input system the step fails before a key
                // is injected.
                RequireInput(engine);
                engine::Input::InjectKey("space", true);
                engine::Input::InjectKey("space", false);
            }
            return Frames(first, 2);  // the press, then the release in the frame after
        case Op::Key: return Key(s, engine, first);
        case Op::Type: return Type(s);
        case Op::Drag: return Drag(s, engine, first);
        case Op::UntilScene:
        case Op::UntilActive:
        case Op::UntilInactive:
        case Op::UntilText:
            if (first) deadline_ = elapsed_ + s.seconds;
            return Until(s, engine);
        case Op::ExpectText: {
            const std::string got = TextOf(Require(engine, s.name));
            if (got != s.value) throw Failure{"the text is " + Quote(got) + ", expected " + Quote(s.value)};
            return true;
        }
        case Op::ExpectActive: {
            const bool active = Require(engine, s.name)->activeInHierarchy();
            if (active != s.active) throw Failure{active ? "it is active" : "it is inactive"};
            return true;
        }
        case Op::ExpectSprite: {
            const std::string got = SpriteOf(Require(engine, s.name));
            if (got != s.value) throw Failure{"the sprite is " + Quote(got) + ", expected " + Quote(s.value)};
            return true;
        }
        case Op::ExpectPref: return ExpectPref(s);
        case Op::SetPref: return SetPref(s);
        case Op::ClockAdvance: engine::WallClock::Advance(s.seconds); return true;
        // clockRuns_ is left alone, so a clock that was running goes on from the new time.
        case Op::ClockSet: engine::WallClock::Set(s.when); return true;
        case Op::ClockRun:
            engine::WallClock::Set(engine::WallClock::Now());  // from here on it moves with the game
            clockRuns_ = true;
            return true;
        case Op::ClockStop: clockRuns_ = false; return true;
        case Op::Seed: engine::Random::InitState(s.seed); return true;
        case Op::Screenshot: return Screenshot(s, engine);
        case Op::RaceBot:
            if (!RaceBot::Attach()) throw Failure{"no race with a player's worm in this scene"};
            return true;
    }
    return true;
}

// A press at the target's centre must reach the target, as the event system sends it: to the
// first object upwards taking presses, else to the first taking clicks. A target that takes
// clicks must then get the click.
bool ScriptRunner::Click(const Script::Step& s, engine::Engine& engine) {
    EventSystem& events = RequireEvents();
    GameObject* target = Require(engine, s.name);
    const engine::Vector2 centre = FrontCentre(events, target);
    GameObject* hit = events.RaycastAt(centre);
    GameObject* pressed = HandlerAbove<engine::ui::IPointerDownHandler>(hit);
    if (!pressed) pressed = HandlerAbove<engine::ui::IPointerClickHandler>(hit);
    // Naming a plain label inside a button fails here: the press climbs to the button, and the
    // message gives its path so the script can name it.
    if (pressed != target)
        throw Failure{pressed ? "a click at its centre reaches " + ObjectLookup::PathOf(pressed) : "it takes no clicks"};
    if (auto* b = target->GetComponent<engine::ui::Button>(); b && !b->interactable()) throw Failure{"it is not interactable"};
    // Worked out before ClickAt, whose handlers may change the scene. A target that takes just
    // presses is not failed when ClickAt returns something else.
    const bool takesClicks = HandlerAbove<engine::ui::IPointerClickHandler>(hit) == target;
    if (events.ClickAt(target) != target && takesClicks) throw Failure{"the click did not reach it"};
    return true;
}

// Over frames: the pointer up at the centre, a press there, kDragMoveFrames moves to the end, and
// the release there. Each frame that has run moves on one phase.
bool ScriptRunner::Drag(const Script::Step& s, engine::Engine& engine, bool first) {
    EventSystem& events = RequireEvents();
    if (first) {
        // The start is taken once, so the path stays fixed even if the object follows the pointer.
        dragStart_ = FrontCentre(events, Require(engine, s.name));
        phase_ = 0;
    } else if (frameJustRan_) {
        ++phase_;
    }
    const engine::Vector2 move{s.dx, s.dy};
    // The pointer goes where the event system reads it: the input module when it follows it.
    auto point = [&](engine::Vector2 at, bool down, bool changed) {
        // changed marks the two phases where the button goes down or up; through the input module
        // those inject a button event as well, the others a move alone.
        if (!events.useInput) {
            events.SetPointer({at, down, false, true, {}});
        } else if (changed) {
            engine::Input::InjectMouseMove(at);
            engine::Input::InjectMouseButton(0, down, at);
        } else {
            engine::Input::InjectMouseMove(at);
        }
    };
    // Phase 0 hovers, 1 presses, 2 to kDragMoveFrames + 1 move and the next releases. The moves
    // cover (phase_ - 1) / kDragMoveFrames of the way, so phase 2 goes one part and phase
    // kDragMoveFrames + 1 lands on the end.
    if (phase_ == 0) point(dragStart_, false, false);
    else if (phase_ == 1) point(dragStart_, true, true);
    else if (phase_ <= kDragMoveFrames + 1) point(dragStart_ + move * (static_cast<float>(phase_ - 1) / kDragMoveFrames), true, false);
    else if (phase_ == kDragMoveFrames + 2) point(dragStart_ + move, false, true);
    // One phase further than the release, so a frame has run with the pointer up before the next
    // step starts.
    return phase_ > kDragMoveFrames + 2;
}

// An editing key goes to the focused input field when it takes it; any other key to the game's
// input, pressed now and released in the next frame.
bool ScriptRunner::Key(const Script::Step& s, engine::Engine& engine, bool first) {
    if (first) {
        static const std::pair<const char*, engine::ui::InputField::Key> kEditing[] = {
            {"backspace", engine::ui::InputField::Key::Backspace}, {"delete", engine::ui::InputField::Key::Delete},
            {"left", engine::ui::InputField::Key::Left},           {"right", engine::ui::InputField::Key::Right},
            {"home", engine::ui::InputField::Key::Home},           {"end", engine::ui::InputField::Key::End},
            {"return", engine::ui::InputField::Key::Submit}};
        // With a field focused, an editing key is handled within this call and is not injected;
        // without one, "left" or "return" is a plain game key.
        if (EventSystem* events = EventSystem::current(); events && events->focused()) {
            for (const auto& [name, key] : kEditing)
                if (s.name == name) {
                    events->focused()->ProcessKey(key);
                    return true;
                }
        }
        RequireInput(engine);
        engine::Input::InjectKey(s.name, true);
        engine::Input::InjectKey(s.name, false);
    }
    return Frames(first, 2);
}

bool ScriptRunner::Type(const Script::Step& s) {
    EventSystem& events = RequireEvents();
    engine::ui::InputField* field = events.focused();
    if (!field) throw Failure{"no input field has focus"};
    // One character at a time, as a keyboard sends them, so the field's check sees each one.
    for (size_t i = 0; i < s.value.size();) {
        // The lead byte gives the length, so é goes in as one two-byte piece. The last case needs
        // no check because the script parser has refused text that is not valid UTF-8.
        const auto c = static_cast<unsigned char>(s.value[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        field->AppendText(std::string_view(s.value).substr(i, n));
        i += n;
    }
    return true;
}

bool ScriptRunner::Until(const Script::Step& s, engine::Engine& engine) {
    std::string state;
    switch (s.op) {
        case Script::Op::UntilScene: {
            const std::string& now = engine.activeScene().name;
            if (now == s.name) return true;
            state = "the scene is " + Quote(now);
            break;
        }
        case Script::Op::UntilActive: {
            GameObject* g = Optional(engine, s.name);
            if (g && g->activeInHierarchy()) return true;
            state = g ? "it is inactive" : "no object named " + Quote(s.name);
            break;
        }
        case Script::Op::UntilInactive: {
            GameObject* g = Optional(engine, s.name);
            if (!g || !g->activeInHierarchy()) return true;
            state = "it is active";
            break;
        }
        default: {
            GameObject* g = Optional(engine, s.name);
            if (g) {
                // An object without any text component fails the step at once instead of being
                // waited for.
                const std::string got = TextOf(g);
                if (got == s.value) return true;
                state = "the text is " + Quote(got);
            } else {
                state = "no object named " + Quote(s.name);
            }
            break;
        }
    }
    // The condition is tested before the deadline, so one that comes true in the last frame still
    // passes.
    if (elapsed_ >= deadline_ - kTimeSlack) throw Failure{"timed out after " + Seconds(s.seconds) + ": " + state};
    return false;
}

bool ScriptRunner::ExpectPref(const Script::Step& s) {
    // Read-only: a normal read would write the default back and change what is checked.
    if (s.pref.plain) {
        std::string got;
        if (!PlainValue(engine::PlayerPrefs::Instance(), s.pref.name, got)) throw Failure{Quote(s.pref.name) + " is not in the store"};
        if (got != s.value) throw Failure{"it is " + Quote(got) + ", expected " + Quote(s.value)};
        return true;
    }
    const auto p = MyPlayerPrefs::Peek(s.pref.variable, s.pref.subName);
    const std::string key = MyPlayerPrefs::KeyName(s.pref.variable, s.pref.subName);
    // The order gives the most exact reason: a missing entry, then a checksum mismatch, then a
    // wrong value.
    if (!p.hasStored) throw Failure{"Stored" + key + " is not in the store"};
    if (!p.hashMatches) throw Failure{"Stored" + key + " is " + Quote(p.stored) + " but its checksum does not match"};
    if (p.stored != s.value) throw Failure{"it is " + Quote(p.stored) + ", expected " + Quote(s.value)};
    return true;
}

bool ScriptRunner::SetPref(const Script::Step& s) {
    if (!s.pref.plain) {
        MyPlayerPrefs::SetValue(s.pref.variable, s.value, s.pref.subName);
        return true;
    }
    engine::PlayerPrefs& store = engine::PlayerPrefs::Instance();
    // Text that is wholly an integer is stored as one, other text as a string; PlainValue reads
    // both back as text for expect-pref.
    if (int v = 0; ParseInt(s.value, v)) store.SetInt(s.pref.name, v);
    else store.SetString(s.pref.name, s.value);
    if (!store.Save()) throw Failure{"the store could not be saved (see the log)"};
    return true;
}

bool ScriptRunner::Screenshot(const Script::Step& s, engine::Engine& engine) {
    // An offscreen renderer, when set, goes before the engine's own; with neither the step fails.
    engine::Renderer* renderer = offscreenRenderer ? offscreenRenderer : engine.FindSystem<engine::Renderer>();
    if (!renderer) throw Failure{"there is no renderer to take it (this run draws nothing)"};
    if (!renderer->SaveScreenshot(s.name)) throw Failure{"could not write " + Quote(s.name) + " (see the log)"};
    return true;
}

}  // namespace inchworm
