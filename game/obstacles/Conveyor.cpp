/*
 * Runs each belt's on and off phases in a coroutine, tracks the worms touching it and moves them.
 * Trigger events fill the belt's collider and worm lists and enter the belt in the static list,
 * while Cycle flips isOn. The main belt's Update walks the static list, gathers each worm once
 * from the running belts and shifts it. The other belts carry nothing by themselves, so they
 * depend on the main belt being updated.
 */
#include "game/obstacles/Conveyor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Worm.h"

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

Conveyor* Conveyor::GetMain() { return mainConveyor.get(); }

const std::vector<engine::Ref<Conveyor>>& Conveyor::GetAll() { return conveyors; }

bool Conveyor::IsWormHere(const Worm* w) const {
    return w && std::any_of(worms.begin(), worms.end(), [w](const engine::Ref<Worm>& r) { return r.get() == w; });
}

void Conveyor::Print() const {
    // The search covers listed belts only, so a running belt without a worm does not count here.
    const bool anyOn = std::any_of(conveyors.begin(), conveyors.end(), [](const engine::Ref<Conveyor>& c) { return c && c->isOn; });
    engine::Log::Info(std::string(TrueFalse(anyOn)) + " (" + TrueFalse(isOn) + ") " + TrueFalse(!worms.empty()) + " " +
                      std::to_string(conveyors.size()));
}

void Conveyor::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "PreDelay", preDelay);
    ApplyFloat(*p, "OffTime", offTime);
    ApplyFloat(*p, "OnTime", onTime);
    ApplyFloat(*p, "Speed", speed);
}

void Conveyor::Start() {
    // The list is static and outlives a single belt, so earlier entries are dropped here. Belts
    // enter it through OnTriggerEnter2D, not by starting.
    conveyors.clear();
    if (!mainConveyor) {
        mainConveyor = this;
        isMain = true;
    }
    sr = GetComponent<engine::SpriteRenderer>();
    FindFirstTarget();
}

void Conveyor::Update() {
    Obstacle::Update();
    if (isMain) CarryWorms();
}

void Conveyor::DoActivate() { StartCoroutine(Cycle()); }

void Conveyor::CarryWorms() {
    std::vector<Worm*> carried;
    std::vector<float> speeds;  // the fastest belt under each carried worm
    for (const engine::Ref<Conveyor>& ref : conveyors) {
        Conveyor* c = ref.get();
        if (!c || !c->isOn || c->worms.empty()) continue;
        for (size_t i = 0; i < c->worms.size();) {
            Worm* w = c->worms[i].get();
            if (!w || !w->gameObject()->activeInHierarchy()) {
                // The next worm slides into slot i, so i is not advanced.
                c->worms.erase(c->worms.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // A worm on belts of speed 0.5 and 0.8 is stored once with 0.8, rather than being
            // moved at 1.3.
            const auto at = std::find(carried.begin(), carried.end(), w);
            if (at == carried.end()) {
                carried.push_back(w);
                speeds.push_back(c->speed);
            } else {
                float& s = speeds[static_cast<size_t>(at - carried.begin())];
                s = std::max(s, c->speed);
            }
            ++i;
        }
    }
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < carried.size(); ++i) {
        engine::Transform& t = carried[i]->transform();
        if (!carried[i]->gameObject()->activeInHierarchy()) continue;
        // Backwards along the worm's own axis.
        const float a = t.rotation() * engine::Mathf::Deg2Rad;
        const float d = -speeds[i] * dt;
        t.Translate({d * std::cos(a), d * std::sin(a), 0});
    }
}

engine::Routine Conveyor::Cycle() {
    co_await engine::Seconds(delayTime);
    timer = 0;
    size_t k = 0;
    isOn = true;
    for (;;) {
        bool waited = false;
        // Time advances in whole pictures, not frames: onTime 0.25 with frameTime 0.1 takes three
        // steps, so the belt runs for about 0.3 s.
        while (timer < onTime) {
            if (!sprites.empty()) {
                if (engine::SpriteRenderer* r = sr.get()) r->SetSprite(sprites[k]);
                k = (k + 1) % sprites.size();
            }
            co_await engine::Seconds(frameTime);
            timer += frameTime;
            waited = true;
        }
        // With offTime 0 the flag goes down and up again with no wait between, so other code does
        // not see the belt stopped.
        isOn = false;
        timer = 0;
        while (timer < offTime) {
            timer += engine::Time::deltaTime();
            co_await engine::NextFrame();
            waited = true;
        }
        timer = 0;
        k = 0;
        isOn = true;
        // Two empty phases would spin here for ever within one frame.
        if (!waited) co_await engine::NextFrame();
    }
}

void Conveyor::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    Worm* worm = other->gameObject()->GetComponentInParent<Worm>();
    if (!worm) return;
    const auto known = std::find_if(colliders.begin(), colliders.end(), [other](const auto& e) { return e.first.get() == other; });
    // Colliders are recorded singly because one worm can have several inside; it counts as present
    // until the last of them leaves.
    if (known == colliders.end()) colliders.emplace_back(other, worm);
    if (std::none_of(conveyors.begin(), conveyors.end(), [this](const engine::Ref<Conveyor>& c) { return c.get() == this; }))
        conveyors.emplace_back(this);
    // Checked apart from the collider record, since CarryWorms may have dropped the worm while its
    // colliders stayed recorded.
    if (!IsWormHere(worm)) worms.emplace_back(worm);
}

void Conveyor::OnTriggerExit2D(engine::Collider2D* other) {
    const auto at = std::find_if(colliders.begin(), colliders.end(), [other](const auto& e) { return e.first.get() == other; });
    // A null collider could match a record whose Ref is empty, so it is refused before the match
    // is used.
    if (!other || at == colliders.end()) return;
    // Copied, because the erase below destroys the record it comes from.
    const engine::Ref<Worm> worm = at->second;
    colliders.erase(at);
    if (std::none_of(colliders.begin(), colliders.end(), [&worm](const auto& e) { return e.second == worm; }))
        worms.erase(std::remove(worms.begin(), worms.end(), worm), worms.end());
    // The belt leaves the shared list with its last collider; a worm still held at that point
    // breaks the pairing of the two lists and is logged.
    if (colliders.empty()) {
        if (!worms.empty()) engine::Log::Error(kLostWormLog);
        conveyors.erase(std::remove_if(conveyors.begin(), conveyors.end(), [this](const engine::Ref<Conveyor>& c) { return c.get() == this; }),
                        conveyors.end());
    }
}
