/*
 * Repeats a cycle of waiting, hooking a fresh cargo and dropping it. Loop-complete events and the
 * Play coroutine drive each other: the end of the hook animation returns to the work animation,
 * whose end starts Play, which in turn plays the hook animation. Play also writes the times to
 * activation and deactivation, while Update holds the hooked cargo at the mount until UnmountCargo
 * lets go. DoActivate sets this going and does nothing without the armature, so Start must come
 * first.
 */
#include "game/obstacles/Crane.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"

namespace {

constexpr float kSoundDelay = 0.5f;  // seconds from hooking to the crane's sound

}  // namespace

void Crane::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "PreDelay", preDelay);
    ApplyFloat(*p, "Speed", speed);
    ApplyFloat(*p, "Frequency", frequency);
}

void Crane::Start() {
    anim = GetComponent<engine::Armature>();
    FindPlayerTarget();
}

void Crane::Update() {
    if (engine::Armature* a = anim.get()) currAnimTime = a->playTime();
    Obstacle::Update();
    Cargo* hanging = currCargo.get();
    engine::GameObject* mount = mountPoint.get();
    // The cargo is not made a child of the mount, so its position is copied every frame.
    if (hanging && mount) hanging->transform().SetPosition(mount->transform().position());
}

void Crane::DoActivate() {
    engine::Armature* a = anim.get();
    if (!a) return;
    // Listening from here on, and not from Start, keeps loops that end before activation from
    // starting Play.
    a->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Crane::OnLoopComplete);
    a->Play(kWorkAnimation);
}

void Crane::OnLoopComplete(const engine::AnimationEvent& e) {
    if (e.animationIndex == kHookAnimation) {
        if (engine::Armature* a = anim.get()) a->Play(kWorkAnimation);
        return;
    }
    // Two Play routines at once would both write timer and the two times, so the old one is
    // stopped first.
    if (coroutine) StopCoroutine(coroutine);
    coroutine = StartCoroutine(Play());
}

engine::Routine Crane::Play() {
    playing = true;
    timeToDeactivate = 0;
    timer = frequency;
    while (timer > 0) {
        // The wait on the hook is still to come, so it is added: with frequency 3 and unmountDelay
        // 1 the answer runs from 4 towards 1, and the second loop takes it on to 0.
        timeToActivate = timer + unmountDelay;
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    // An empty list or an empty slot still goes through the hook animation and the waits, only
    // without a new cargo.
    if (!cargos.empty()) {
        const Cargo* chosen = cargos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cargos.size())))].get();
        if (chosen) {
            engine::GameObject* copy = engine::Instantiate(*chosen->gameObject());
            copy->SetActive(true);
            if (engine::GameObject* mount = mountPoint.get()) {
                copy->transform().SetPosition(mount->transform().position());
                DeclareCargoPath(copy->transform(), *mount);
            }
            currCargo = copy->GetComponent<Cargo>();
        }
    }
    if (engine::Armature* a = anim.get()) a->Play(kHookAnimation);
    Invoke(&Crane::PlaySFX, kSoundDelay);
    timer = unmountDelay;
    while (timer > 0) {
        timeToActivate = timer;
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    timeToActivate = 0;
    timeToDeactivate = kDropTime;
    UnmountCargo();
    timer = kDropTime;
    while (timer > 0) {
        timeToActivate = 0;
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    timeToDeactivate = 0;
    playing = false;
    // The next drop needs both waits again, in a new routine started by OnLoopComplete.
    timeToActivate = frequency + unmountDelay;
}

// A cargo hangs at the mount, which the hook's sway turns about the hook and its keys slide along
// the rope, then falls straight down until it is removed below kLowestY or lands and blinks out.
// That path is its declared motion, so the sprite grid files it once; a cargo knocked off it (or a
// crane that moves) makes it followed anew.
void Crane::DeclareCargoPath(engine::Transform& cargo, const engine::GameObject& mount) {
    const engine::Transform& m = mount.transform();
    const engine::Transform* hook = m.parent();
    if (!hook) return;
    const engine::Vector3 o = hook->position();
    engine::Vector2 lo{m.localPosition().x, m.localPosition().y}, hi = lo;
    // A mount with declared motion gives its whole local range; otherwise lo equals hi and the box
    // is a single point.
    if (m.motionDeclared()) lo = m.motionMin(), hi = m.motionMax();
    float reach = 0;
    // Turning about the hook keeps distances, and the point of a rectangle farthest from any given
    // point is a corner, so the largest corner distance bounds the whole sway.
    for (const engine::Vector2 c : {lo, hi, engine::Vector2{lo.x, hi.y}, engine::Vector2{hi.x, lo.y}})
        reach = std::max(reach, engine::Vector3::Distance(hook->TransformPoint({c.x, c.y, 0}), o));
    const float room = kCargoLandingRoom;
    // For a hook at (5, 4) and a reach of 2, x spans 3 to 7 plus the room on each side, and the
    // top is 6.
    cargo.DeclareWorldMotion({o.x - reach - room, Cargo::kLowestY - kCargoFallRoom}, {o.x + reach + room, o.y + reach});
}

void Crane::UnmountCargo() {
    if (Cargo* c = currCargo.get()) {
        // Must precede Unmount, which reads the value once.
        c->speed = speed;
        c->Unmount();
    }
    // Without this, Update would keep pulling the falling cargo back to the mount.
    currCargo = nullptr;
}

void Crane::PlaySFX() {
    SFXLibrary* library = SFXLibrary::instance;
    engine::GameObject* watched = target.get();
    if (!library || library->craneSFX.empty() || !watched) return;
    float v = 1 / (engine::Vector3::Distance(watched->transform().position(), transform().position()) + 1);
    // At 4 units v is 0.2; past 9 units the sound is muted.
    if (v < 0.1f) v = 0;
    SFXPlayer::Instance()->Play(library->craneSFX.front(), false, false, v);
}
