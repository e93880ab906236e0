#pragma once
// The computer-steered opponent worm of a race. It sits next to its Worm and steers it only through
// the worm's tap interface. Hazards tell the player's worm from the bot's by this component.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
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
};

class WormBot : public engine::Component {
public:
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

private:
    float maxStupidity = 0;
    float settingscooldown = 0.1f;  // seconds, the bot's cool-down unit
    bool restart = false;
    float tapTimer = 0;  // seconds
};
