/*
 * Takes a cargo from hanging through falling to blinking out, with the body's kinematic flag and
 * the safe flag as its state. While kinematic it ignores solid contacts; Unmount hands it to
 * gravity, and a solid contact after that plays a sound and starts Blink. Blink sets safe, which
 * stops the trigger from killing, and destroys the object at its end.
 */
#include "game/obstacles/Cargo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/Camera.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/Worm.h"

namespace {

constexpr int kHitClips = 6;          // a hit is one of the first clips of the library's cargo list
constexpr float kFlashRate = 8;       // alpha per second of one half-flash
constexpr float kFadeRate = 1;        // strength per second of the whole blink

}  // namespace

void Cargo::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    sr = GetComponent<engine::SpriteRenderer>();
    if (engine::Rigidbody2D* body = rb.get()) {
        body->SetKinematic(true);
        body->SetFreezeRotation(true);
    }
}

engine::Rigidbody2D* Cargo::Body() {
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();  // released before it started
    return rb.get();
}

void Cargo::Unmount() {
    if (engine::Rigidbody2D* body = Body()) {
        body->SetKinematic(false);
        // The crane must set speed before calling Unmount, since it is copied to the body here and
        // not followed afterwards.
        body->SetGravityScale(speed);
    }
}

void Cargo::Update() {
    if (transform().position().y < kLowestY) engine::Destroy(gameObject());
}

void Cargo::OnCollisionEnter2D(const engine::Collision2D&) {
    engine::Rigidbody2D* body = Body();
    if (!body || body->isKinematic()) return;
    PlaySound();
    StartCoroutine(Blink());
}

void Cargo::OnTriggerEnter2D(engine::Collider2D* other) {
    if (safe || !other) return;
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) worm->Die();
}

// Alpha is the product of two ramps: a swings between 1 and 0 in 1/8 s each way, while m falls
// from 1 to 0 in one second, which makes about four flashes. At m = 0.5 and a = 0.5 the alpha is
// 0.25.
engine::Routine Cargo::Blink() {
    safe = true;
    float m = 1;  // strength, fading over the blink
    float a = 1;  // phase of the present flash
    engine::SpriteRenderer* r = sr.get();
    const engine::Color c = r ? r->color : engine::Color{};
    // Fetches the renderer anew for each frame, because the routine runs on long after r was read.
    auto show = [this, c](float alpha) {
        if (engine::SpriteRenderer* s = sr.get()) s->color = {c.r, c.g, c.b, alpha};
    };
    while (m > 0) {
        while (a > 0) {
            a = std::max(a - kFlashRate * engine::Time::deltaTime(), 0.0f);
            show(m * a);
            co_await engine::NextFrame();
            m = std::max(m - kFadeRate * engine::Time::deltaTime(), 0.0f);
        }
        // The clamp makes m exactly 0 at the end, so the comparison is exact; leaving here skips a
        // brightening that would be invisible.
        if (m == 0) break;
        while (a < 1) {
            a = std::min(a + kFlashRate * engine::Time::deltaTime(), 1.0f);
            show(m * a);
            co_await engine::NextFrame();
            m = std::max(m - kFadeRate * engine::Time::deltaTime(), 0.0f);
        }
    }
    engine::Destroy(gameObject());
}

void Cargo::PlaySound() {
    SFXLibrary* library = SFXLibrary::instance;
    engine::Camera* camera = engine::Camera::main();
    if (!library || library->cargoSFX.empty() || !camera) return;
    const int n = std::min(kHitClips, static_cast<int>(library->cargoSFX.size()));
    // Only the horizontal gap to the camera counts: 3 units give 0.25, and more than 9 give
    // silence.
    float v = 1 / (std::abs(camera->transform().position().x - transform().position().x) + 1);
    if (v < 0.1f) v = 0;
    SFXPlayer::Instance()->Play(library->cargoSFX[static_cast<size_t>(engine::Random::Range(0, n))], false, false, v);
}
