/*
 * Drives a worm towards `targetDist` by deciding again and again when to tap. The AI2 routine
 * loops through three stages: Judge picks the obstacles that matter and gets a decision on each,
 * Merge reduces these to one action and a duration, and HandleDecisions plays that out over the
 * frames through Tap. Update runs alongside and lowers the error level `stupidity` as the finish
 * nears, which the estimates and the missed taps depend on. Start must come first, since it saves
 * the initial level and gathers the obstacles.
 */
#include "game/race/WormBot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/Settings.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Conveyor.h"
#include "game/obstacles/Crane.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Obstacle.h"
#include "game/obstacles/Spikes.h"

namespace {

using Type = AIDecision::DecisionType;
using engine::Log::FloatText;

constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kSpread = 1.1f;        // the error level's divisor in nearly every spread
constexpr float kNearby = 5;           // world units either side of the worm
constexpr float kLookAhead = 100;      // world units: GetClosestObstacle's first limit
constexpr float kProbeHalfLength = 0.5f;

// Other obstacle types can enter `nearby` but get no decision.
bool IsJudged(Obstacle* o) {
    return dynamic_cast<Axe*>(o) || dynamic_cast<Spikes*>(o) || dynamic_cast<Crane*>(o) || dynamic_cast<Mole0*>(o);
}

// The decision lines name the obstacle they are about; the log has no field for it.
void LogAbout(const Obstacle* o, const std::string& line) {
    engine::Log::Info(line + " | " + (o && o->gameObject() ? o->gameObject()->name : std::string("?")));
}

AIDecision Decide(Type type, float time, int32_t point) {
    AIDecision d;
    d.type = type;
    d.minTime = time;
    d.point = point;
    return d;
}

}  // namespace

std::string_view AIDecision::TypeName(DecisionType t) {
    switch (t) {
        case DecisionType::anythig: return "anythig";
        case DecisionType::crawlOrDie: return "crawlOrDie";
        case DecisionType::stayOrDie: return "stayOrDie";
        case DecisionType::duckOrDie: return "duckOrDie";
        case DecisionType::oneTap: return "oneTap";
    }
    return "?";
}

// The obstacle list, routine handle, decisions and tap timer belong to a running bot and are left
// out. The copy's own Start gathers obstacles and begins a routine.
WormBot::WormBot(const WormBot& other)
    : engine::Component(other),
      worm(other.worm),
      player(other.player),
      targetDist(other.targetDist),
      stupidity(other.stupidity),
      speed(other.speed),
      active(other.active),
      log(other.log),
      random01(other.random01),
      settingscooldown(other.settingscooldown) {}

engine::Vector3 WormBot::WormPosition() const { return worm ? worm->transform().position() : transform().position(); }

void WormBot::Start() {
    // The configured level becomes the maximum that Update scales down; the working level stays 0
    // until Update first runs.
    maxStupidity = stupidity;
    stupidity = 0;
    obstacles.clear();
    for (Obstacle* o : engine::FindObjectsOfType<Obstacle>()) obstacles.emplace_back(o);
    engine::Log::Info("Found " + std::to_string(obstacles.size()) + " obstacles");
    // The list has to be filled first. This call also drops obstacles already passed, and its
    // result is what TestObstacle judges.
    obstacle = GetClosestObstacle();
    if (worm) worm->ai = true;
    ai2 = StartCoroutine(AI2());
}

void WormBot::Update() {
    const engine::Vector3 me = WormPosition();
    if (player && worm) {
        const engine::Vector3 d = player->transform().position() - me;
        // Falls with distance: 1 at distance 0, 1/3 at 1 and 1/21 at 10. The added 1 prevents a
        // division by zero.
        worm->volume = 1 / (2 * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + 1);
    }
    // A finish at or before the start line counts as reached (and keeps NaN out of the error level).
    const float t = targetDist > 0 ? std::clamp(me.x / targetDist, 0.0f, 1.0f) : 1.0f;
    // With a maximum of 0.4 and a finish at 200, the level is 0.3 at x = 50 and 0 at the finish.
    stupidity = maxStupidity * (1 - t);
    if (tapTimer > 0) tapTimer -= engine::Time::deltaTime();
}

void WormBot::OnDisable() { restart = true; }

void WormBot::OnEnable() {
    // Before Start nothing runs yet: Start itself begins the routine.
    if (!restart || !ai2) return;
    restart = false;
    // After a death the old routine was stopped with the object; after a mere disable it still
    // runs, and one routine at a time is the rule.
    StopCoroutine(ai2);
    ai2 = StartCoroutine(AI2());
}

void WormBot::Tap() {
    if (tapTimer > 0 || !worm) return;
    worm->DropTaps();
    if (random01() < stupidity / kSpread) return;  // a missed tap: the next frame may try again
    worm->Tap();
    const float q = 1 - speed;
    // At speed 1, q is 0 and the pause is exactly one cooldown. At speed 0.5, with the R factor
    // taken as 1, it is two.
    tapTimer = settingscooldown * (2 * q * R(q / kSpread) + 1);
}

// Picks the zone that starts furthest back among those not yet passed. At x = 10 the probe spans
// 9.5 to 10.5: a zone ending at 9.2 is erased from the list, and of zones starting at 14 and 30
// the first wins. The index advances only past entries that are kept, because an erase moves the
// next one into place.
Obstacle* WormBot::GetClosestObstacle() {
    const float x = WormPosition().x;
    float limit = x + kLookAhead;
    Obstacle* best = nullptr;
    for (size_t i = 0; i < obstacles.size();) {
        Obstacle* o = obstacles[i].get();
        if (!o) {
            ++i;
            continue;
        }
        const engine::Vector2 zone = o->GetDangerZone(engine::Vector2{x - kProbeHalfLength, x + kProbeHalfLength});
        if (x - kProbeHalfLength > zone.y) {
            // A mole's zone follows its bullets: before it has fired it answers a zone at x = -1
            // wherever it stands, so it is never taken for one already passed.
            if (dynamic_cast<Mole0*>(o)) {
                ++i;
                continue;
            }
            obstacles.erase(obstacles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (zone.x < limit) {
            best = o;
            limit = zone.x;
        }
        ++i;
    }
    return best;
}

// Rebuilds both lists from scratch, so the raw pointers in `nearby` are used within this call and
// not carried into a later round.
void WormBot::Judge() {
    const float x = WormPosition().x;
    nearby.clear();
    for (const auto& r : obstacles) {
        Obstacle* o = r.get();
        if (!o) continue;  // gone with its level
        // A mole's danger is its flying bullets, so every mole counts wherever it stands.
        if (std::fabs(o->transform().position().x - x) < kNearby || dynamic_cast<Mole0*>(o)) nearby.push_back(o);
    }
    decisions.clear();
    for (Obstacle* o : nearby)
        if (IsJudged(o)) decisions.push_back(MakeDecisionAboutObstacle(o));
}

engine::Routine WormBot::AI2() {
    co_await engine::NextFrame{};
    while (!active) co_await engine::NextFrame{};
    nearby.clear();
    co_await engine::NextFrame{};
    // Every way round this loop must wait a frame, or the game would hang. Past the finish it
    // idles instead of ending, so a worm carried back is steered again.
    for (;;) {
        if (WormPosition().x >= targetDist) {
            co_await engine::NextFrame{};
            continue;
        }
        Judge();
        co_await HandleDecisions(decisions);
        // Needed even after HandleDecisions, which can return without having waited, as it does
        // for duckOrDie.
        co_await engine::NextFrame{};
    }
}

// Weighs the time until the obstacle activates against the time the worm needs to get through its
// zone. The third argument of Decide is a tag for the branch taken, which TestObstacle prints.
AIDecision WormBot::MakeDecisionAboutObstacle(Obstacle* o) {
    const float s = stupidity;
    const float k = s / kSpread;
    const float c = settingscooldown;
    const float step = Settings::stepSize;
    const bool bent = worm && worm->isBent;
    const float x = WormPosition().x;
    // The worm is taken as shorter when bent: at x = 10 a flat one spans 9.25 to 10.75, a bent one
    // 9.5 to 10.5.
    const float L = bent ? 1.0f : 1.5f;
    const engine::Vector2 B{x - L / 2, x + L / 2};  // (rear, front)

    const float T = 2 * c * R(k);
    const float f = R(k);
    const engine::Vector2 zone = o->GetDangerZone(B);
    const float w = zone.y - zone.x;
    // Both edges are displaced in proportion to the zone's width and the error level. At level 0
    // the added terms vanish and the true edges are used.
    const float z0 = zone.x + w * s * S(s / 2) * 0.5f;
    const float z1 = zone.y + w * s * S(k) * 0.5f;
    const float D = o->TimeToActivate(B) * R(k);
    dangerTime = D;
    if (log)
        LogAbout(o, FloatText(z0) + " " + FloatText(z1) + " " + engine::Log::VectorText(B) + " " + FloatText(D));

    // Stay at these values when no belt is under the worm, so the test `on <= 0` further down
    // means a running belt beneath it.
    float on = kMaxFloat, off = kMaxFloat, cs = 0;
    bool anyBelt = false;
    for (const auto& r : Conveyor::GetAll()) {
        const Conveyor* belt = r.get();
        if (!belt) continue;
        anyBelt = true;
        if (!belt->IsWormHere(worm.get())) continue;
        on = std::min(on, belt->TimeToTurnOn());
        off = std::min(off, belt->TimeToTurnOff());
        cs = std::max(cs, belt->speed);
    }
    if (log) LogAbout(o, "Conveyors: " + FloatText(on) + " " + FloatText(off));

    AIDecision d;
    if (B.x > z1) {
        // The zone lies behind the worm.
        d = Decide(Type::anythig, 5, 1);
        if (anyBelt) {
            // If the belts are all elsewhere, `on` is still kMaxFloat; Merge limits such a time.
            if (on > 0) {
                d = Decide(Type::anythig, on, 4);
            } else {
                // A running belt may carry the worm back into the zone.
                const float g = (B.x - z1) * R(k);
                if (g < step * f && D < T) d = Decide(Type::crawlOrDie, off, 2);
                else d = Decide(Type::anythig, std::fmin(D, g / cs), 3);
            }
        }
    } else {
        const float q = 1 - speed;
        // Expected speed: one step per tap interval, less the belt's speed. With a step of 1, a
        // cooldown of 0.5 and full speed this is 2 units per second, or 1.5 against a belt of 0.5,
        // taking R as 1. A zone ending 3 units past the rear then takes 2 seconds to clear.
        float V = step / (c * (2 * q * (1 - q / kSpread) + 1)) * R(k);
        if (on <= 0) V -= cs;
        const float TR = (z1 - B.x) * R(k) / V;
        timeToRunDangerZone = TR;
        const float b0 = B.x + L * s * S(k) * 0.5f;
        const float b1 = b0 + L + L * s * S(k) * 0.5f;
        // Positive when the two spans share ground. For a worm from 9.25 to 10.75, a zone from 10
        // to 12 gives 2.75 * 0.75, while one from 14 to 16 gives 6.75 * -3.25.
        const bool overlap = (z1 - b0) * (b1 - z0) > 0;
        const bool canRun = TR + 0.1f < D;
        if (log) LogAbout(o, std::string(overlap ? "True" : "False") + " " + (canRun ? "True" : "False") + " ");
        const bool flatIsSafe = o->canStayUnbended;
        // Inside the zone the remaining time decides. With T = 0.5 and a flat worm not safe, D =
        // 0.3 means crawl out now, D = 0.8 means crawl for 0.3 seconds, and D = 2 leaves 1.5
        // seconds free. Where lying flat is safe, a short D makes a bent worm flatten and a flat
        // one stay.
        if (overlap) {
            if (D < T && !flatIsSafe) d = Decide(Type::crawlOrDie, TR, 7);
            else if (D < T && bent) d = Decide(Type::duckOrDie, T / 2, 5);
            else if (D < T) d = Decide(Type::stayOrDie, T / 2, 6);
            else if (D < 2 * T && !flatIsSafe) d = Decide(Type::crawlOrDie, D - T, 85);
            else d = Decide(Type::anythig, D - T, 8);
        } else {
            const float a = z0 - B.y;  // from the worm's front to the zone
            if (log) engine::Log::Info("Dist to dz " + FloatText(a) + " (" + FloatText(D) + ")");
            if (canRun) d = Decide(Type::anythig, TR, 9);
            else if (a > 2 * step || (flatIsSafe && D > 2 * c))
                d = Decide(Type::anythig, flatIsSafe ? std::fmax(a / V, D) : std::fmin(a / V, D), 10);
            else d = Decide(Type::stayOrDie, T / 2, 11);
        }
    }
    d.obstacle = o;
    return d;
}

WormBot::Plan WormBot::Merge(const std::vector<AIDecision>& list) {
    const float s = stupidity;
    const float c = settingscooldown;
    // A NaN time compares false and so drops out, as an empty list would.
    float m = kMaxFloat;
    // The most urgent decision sets the duration. With a cooldown of 0.25 and the R factors taken
    // as 1, times 3 and 0.4 give 0.4, a lone 3 is cut to 0.5, and a time of 0 becomes 0.125.
    for (const AIDecision& d : list) {
        const float t = d.minTime * R(s / kSpread);
        if (t < m) m = t;
    }
    if (list.empty()) m = 2 * c;
    if (m <= 0) m = c / 2;
    if (m > 2 * c) m = 2 * c;
    m *= R(s / 2);

    Type merged = Type::anythig;
    // anythig gives way to a stricter type. stayOrDie with anythig remains stayOrDie, but with
    // crawlOrDie it becomes oneTap. Between crawling and ducking the list's order decides.
    for (const AIDecision& d : list) {
        if (merged == Type::anythig) {
            merged = d.type;
        } else if (d.type == Type::anythig || d.type == merged) {
            continue;
        } else if (merged == Type::stayOrDie || d.type == Type::stayOrDie) {
            // Standing still against crawling or flattening: one tap, then wait.
            merged = Type::oneTap;
            break;
        }
        // crawlOrDie against duckOrDie keeps the earlier.
    }
    return {merged, m};
}

engine::Routine WormBot::HandleDecisions(const std::vector<AIDecision>& list) {
    const Plan plan = Merge(list);
    float m = plan.time;
    if (worm) worm->DropTaps();
    switch (plan.type) {
        case Type::anythig:
        case Type::crawlOrDie:
            while (m > 0) {
                m -= engine::Time::deltaTime();
                // Called each frame; Tap's own timer spaces out the real taps.
                Tap();
                co_await engine::NextFrame{};
            }
            break;
        case Type::stayOrDie:
            if (worm) worm->DropTaps();
            while (m > 0) {
                m -= engine::Time::deltaTime();
                co_await engine::NextFrame{};
            }
            break;
        case Type::duckOrDie:
            // Does not wait, so the situation is judged again on the next frame. A worm already
            // flat needs no tap.
            if (worm && worm->isBent) Tap();
            break;
        case Type::oneTap:
            Tap();
            // The merged time is replaced by one cooldown, whether or not the tap succeeded.
            m = settingscooldown;
            while (m > 0) {
                m -= engine::Time::deltaTime();
                co_await engine::NextFrame{};
            }
            break;
    }
}

// Turns logging on for a single judgement and then restores it. The judgement also overwrites
// `dangerTime` and may overwrite `timeToRunDangerZone`.
void WormBot::TestObstacle() {
    if (!obstacle) {
        engine::Log::Info("Decision: no obstacle ahead");
        return;
    }
    const bool wasLogging = log;
    log = true;
    const AIDecision d = MakeDecisionAboutObstacle(obstacle.get());
    log = wasLogging;
    engine::Log::Info("Decision: " + std::string(AIDecision::TypeName(d.type)) + " " + FloatText(d.minTime) + " " +
                      std::to_string(d.point));
}
