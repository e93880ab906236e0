#include "game/obstacles/Rock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/EndTank.h"
#include "game/play/GameController.h"
#include "game/play/Tank.h"
#include "game/play/Worm.h"

void Rock::Start() {
    worm = engine::FindObjectOfType<Worm>();
    rb = GetComponent<engine::Rigidbody2D>();
    rotSpeed = speed / (radius * kTurn);
    safePos = transform().position();
    engine::Log::Info("SafePos " + engine::Log::VectorText(safePos));
    if (setup) transform().Translate({radius * kTurn, 0, 0});
    DeclarePath();
    FindFirstTarget();
}

// It rolls left along the ground from where it waits until it is destroyed past kLeaveX, so the
// sprite grid files it once by that path and never follows it off screen. Room along it for the
// last frame's roll past the edge, across it for bumps; pushed off the path, it is followed anew.
void Rock::DeclarePath() {
    const engine::Vector3 p = transform().position();
    const float endX = kLeaveX - std::fabs(speed) * engine::Time::kMaximumDeltaTime * std::max(engine::Time::timeScale(), 1.0f) - radius;
    if (p.x <= endX) return;
    transform().DeclareWorldMotion({endX, p.y - 2 * radius}, {p.x + radius, p.y + 2 * radius});
}

void Rock::Activate() {
    Tank* tank = engine::FindObjectOfType<Tank>(true);
    EndTank* end = engine::FindObjectOfType<EndTank>(true);
    // Level scenes always hold the marker; without one no ride can pass the rock.
    if (!end) {
        engine::Log::Warning("Activate: no end-of-ride marker; rock at " + std::to_string(safePos.x) + " stays");
    } else {
        const float endX = end->transform().position().x;
        engine::Log::Info("Activate " + std::to_string(endX) + " " + std::to_string(safePos.x));
        if (tank && tank->gameObject()->activeInHierarchy() && endX - safePos.x > 1) {
            // Gone at the end of the frame; until then it must not roll, sound or ask for a sign.
            engine::Destroy(gameObject());
            removed = true;
            return;
        }
    }
    readyToGo = true;
}

void Rock::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "Activation Dist", activationDistance);
    ApplyFloat(*p, "Speed", speed);
}

void Rock::StartCycle() { Invoke(&Rock::DoActivate, preDelay); }

void Rock::DoActivate() {
    if (SFXLibrary* library = SFXLibrary::instance)
        if (library->movingStone) myPlayer = SFXPlayer::Instance()->Play(library->movingStone, true, false, 1);
    run = true;
    if (GameController* controller = GameController::instance) controller->ShowSign();
}

void Rock::Update() {
    if (removed) return;
    Obstacle::Update();
    const float x = transform().position().x;
    if (!signHided) {
        if (Worm* w = worm.get()) {
            if (w->transform().position().x - x > kSignReleaseGap) {
                if (GameController* controller = GameController::instance) controller->HideSign();
                signHided = true;
            }
        }
    }
    if (x < kLeaveX) engine::Destroy(gameObject());
}

void Rock::FixedUpdate() {
    // Anticlockwise: on the ground, friction turns the spin into a roll to the left at about `speed`.
    if (run)
        if (engine::Rigidbody2D* body = rb.get()) body->SetAngularVelocity(rotSpeed * 360);
}

void Rock::OnDisable() {
    if (MyAudioSource* player = myPlayer.get()) player->Stop();
}

void Rock::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    if (Worm* w = other->gameObject()->GetComponentInParent<Worm>()) w->Die();
}
