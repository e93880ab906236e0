#pragma once
// Base of every timed hazard. A hazard stays idle until the level starts (Activate) and its watched
// worm has come within `activationDistance`; then its kind starts the cycle, which never stops. The
// queries tell the computer-steered worm where the hazard kills and when.
//
// A kind finds its target in Start (FindPlayerTarget or FindFirstTarget), keeps calling
// Obstacle::Update from its own Update if it has one, and starts its cycle in StartCycle.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/obstacles/Parameter.h"

class Obstacle : public engine::Component {
public:
    // The asking worm's body span: x is the world x of its rear end, y that of its front end.
    using BodySpan = std::optional<engine::Vector2>;

    Obstacle() = default;
    Obstacle(const Obstacle& other);  // designer fields only; a copy starts idle without a target

    float preDelay = 0;              // seconds between activation and the start of the cycle
    float activationDistance = -1;   // world units; activates once (x - target x) <= this; < 0: at once
    float dangerZone = 0;            // world units; width of the default danger zone, centred on x
    bool canStayUnbended = false;    // a straight worm survives inside the zone while it is dangerous

    // Seconds until the obstacle is next dangerous for that span (0: now); -1 when unknown.
    virtual float TimeToActivate(BodySpan myPos = std::nullopt);
    // Seconds until the present dangerous phase ends (0: not dangerous now); -1 when unknown.
    virtual float TimeToDeactivate(BodySpan myPos = std::nullopt);
    // World x range (left, right) in which the obstacle kills; left <= right.
    virtual engine::Vector2 GetDangerZone(BodySpan myPos = std::nullopt);
    // The level has started: from now on the activation test may hold.
    virtual void Activate();
    // Sets the field the parameter names; the base has none.
    virtual void ApplyParameter(const Parameter* p);

    bool isReadyToGo() const { return readyToGo; }
    bool isActivated() const { return activated; }
    engine::GameObject* targetObject() const { return target.get(); }

    void Update() override;

protected:
    // The player's worm when there is one: the first worm found, replaced by each later worm that
    // carries no WormBot.
    void FindPlayerTarget();
    // The first worm the engine finds.
    void FindFirstTarget();
    // Runs the activation test; true exactly once, in the frame in which `activated` gets set.
    bool CheckActivation();
    // The kind's cycle begins (DoActivate after preDelay, or a routine that waits it).
    virtual void StartCycle() {}
    // Stores the float of `p` in `field` when `p` is a Float parameter named exactly `name`.
    static bool ApplyFloat(const Parameter& p, const char* name, float& field);

    engine::Ref<engine::GameObject> target;  // the watched worm's object
    bool readyToGo = false;
    bool activated = false;
};
