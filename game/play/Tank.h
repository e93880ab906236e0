#pragma once
// The tank ride booster: the hidden worm travels with the tank, `speed` units per second to the
// right, until the tank meets its end marker; there the worm is shown again, blinking and
// invulnerable for 2 s. Whether the tank's object is active tells that the ride was bought.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Worm;

class Tank : public engine::Component {
public:
    engine::Ref<Worm> worm;       // the worm to carry
    float speed = 2;              // world units per second, scaled time
    bool run = false;             // the tank moves
    engine::Vector3 shift;        // worm minus tank position, (0, dy, 0), measured when the tank starts
    engine::Vector3 stopPos;      // the end marker that stopped the tank
    bool stop = false;            // an end marker has been met

    static constexpr float blinkSeconds = 2;

    // Hides the worm and shows the tank.
    void Apply();
    // Play starts: the tank moves, and its engine sounds while the ride is on (an unbought tank,
    // inactive, stays silent: nothing would ever stop the loop).
    void Run();
    // An end marker at `stopPos` was met: the ride ends once the tank has reached it.
    void Stop(engine::Vector3 stopPos);

    void Start() override;
    void Update() override;
};
