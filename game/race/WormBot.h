#pragma once
// The computer-steered opponent worm of a race. It sits next to its Worm and steers it only through
// the worm's tap interface. Hazards tell the player's worm from the bot's by this component.
//
// Several times a second it asks the hazards near its worm where and when they kill, turns each
// into a decision, merges them and carries the result out for at most two cool-down units. Its
// error level (`stupidity`) widens every estimate and skips taps, fading to 0 towards the finish.
//
// Configure it before it starts: `stupidity` is taken as the maximum error level in Start, and the
// obstacles are gathered there once. A component that sets them (the race level, the level
// checker) is given an earlier start order in the scene's wiring (game/scenes/StartOrder.cpp);
// `targetDist` and `active` may be set at any time.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/play/Worm.h"

class Obstacle;

// One judgement of one obstacle, made fresh for each cycle.
struct AIDecision {
    enum class DecisionType {
        anythig = 0,     // crawl on
        crawlOrDie = 1,  // crawl on
        stayOrDie = 2,   // stand still
        duckOrDie = 3,   // flatten
        oneTap = 4,      // one tap, then a cool-down unit without taps (made only by merging)
    };
    DecisionType type = DecisionType::anythig;
    float minTime = 0;  // seconds the decision holds
    engine::Ref<Obstacle> obstacle;
    int32_t point = 0;  // which branch of the judgement produced it

    static std::string_view TypeName(DecisionType t);
};

class WormBot : public engine::Component {
public:
    using DecisionType = AIDecision::DecisionType;

    WormBot() = default;
    WormBot(const WormBot& other);  // designer fields only; a copy starts without obstacles or routine

    engine::Ref<Worm> worm;    // its own worm, on the same object
    engine::Ref<Worm> player;  // may be empty; only its sound volume is read
    std::vector<engine::Ref<Obstacle>> obstacles;
    engine::Ref<Obstacle> obstacle;
    float targetDist = 30;  // x of the finish
    float stupidity = 0;    // error level, 0 perfect
    float speed = 1;        // tapping speed, 1 fastest
    bool active = false;
    std::vector<AIDecision> decisions;
    bool log = false;
    float dangerTime = 0;           // seconds
    float timeToRunDangerZone = 0;  // seconds

    // Every random factor comes from here: a uniform draw in [0, 1]. The engine's shared generator,
    // seeded at a level's start so that runs repeat; tests put a stub in its place.
    float (*random01)() = &engine::Random::value;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    AIDecision MakeDecisionAboutObstacle(Obstacle* o);
    engine::Routine AI2();
    void TestObstacle();

    // The outcome of merging one cycle's decisions: what to do, and for how long (seconds).
    struct Plan {
        DecisionType type = DecisionType::anythig;
        float time = 0;
    };
    Plan Merge(const std::vector<AIDecision>& list);
    // One judging pass: the obstacles near the worm now, and a decision for each judged kind.
    void Judge();

private:
    friend struct WormBotAccess;  // tests reach the gated tap and the timers

    void Tap();
    Obstacle* GetClosestObstacle();
    engine::Routine HandleDecisions(const std::vector<AIDecision>& list);
    engine::Vector3 WormPosition() const;
    float R(float a) { return 1 - a + 2 * a * random01(); }  // uniform in [1 - a, 1 + a]
    float S(float a) { return -a + 2 * a * random01(); }     // uniform in [-a, a]

    float maxStupidity = 0;
    float settingscooldown = 0.1f;  // seconds, the bot's cool-down unit
    bool restart = false;
    float tapTimer = 0;  // seconds
    std::vector<Obstacle*> nearby;  // this cycle's working list; refilled from `obstacles` each cycle
    engine::RoutineHandle ai2;
};
