/*
 * Gates the start of a hazard: Update repeats CheckActivation each frame until it succeeds once,
 * then calls the kind's StartCycle. Success needs both a call of Activate and a living target, so
 * a kind that sets no target never starts.
 */
#include "game/obstacles/Obstacle.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "game/play/Worm.h"
#include "game/race/WormBot.h"

Obstacle::Obstacle(const Obstacle& other)
    : engine::Component(other),
      preDelay(other.preDelay),
      activationDistance(other.activationDistance),
      dangerZone(other.dangerZone),
      canStayUnbended(other.canStayUnbended) {}

float Obstacle::TimeToActivate(BodySpan) { return -1; }

float Obstacle::TimeToDeactivate(BodySpan) { return -1; }

engine::Vector2 Obstacle::GetDangerZone(BodySpan) {
    const float x = transform().position().x;
    return {x - dangerZone / 2, x + dangerZone / 2};
}

void Obstacle::Activate() { readyToGo = true; }

void Obstacle::ApplyParameter(const Parameter*) {}

void Obstacle::Update() {
    if (CheckActivation()) StartCycle();
}

void Obstacle::FindPlayerTarget() {
    Worm* chosen = nullptr;
    // A bot is kept only until a worm without WormBot turns up; if all are bots, the first found
    // stays.
    for (Worm* w : engine::FindObjectsOfType<Worm>())
        if (!chosen || !w->GetComponent<WormBot>()) chosen = w;
    target = chosen ? chosen->gameObject() : nullptr;
}

void Obstacle::FindFirstTarget() {
    Worm* first = engine::FindObjectOfType<Worm>();
    target = first ? first->gameObject() : nullptr;
}

bool Obstacle::CheckActivation() {
    if (activated || !readyToGo) return false;
    engine::GameObject* watched = target.get();
    if (!watched) return false;
    // The difference is signed: with the hazard at 10 and a distance of 5, a target at 4 waits,
    // one at 5 starts it, and so does one already past it.
    if (activationDistance < 0 || transform().position().x - watched->transform().position().x <= activationDistance) {
        activated = true;
        return true;
    }
    return false;
}

bool Obstacle::ApplyFloat(const Parameter& p, const char* name, float& field) {
    if (p.name != name) return false;
    const std::optional<float> v = p.AsFloat();
    if (!v) return false;
    field = *v;
    return true;
}
