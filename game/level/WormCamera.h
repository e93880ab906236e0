#pragma once
// Follows the worm to the right with a dead zone of 2 units behind the goal, eases towards the goal,
// and keeps the camera's x between half the view width and the limit the level builder sets.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class WormCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;        // replaced by the camera on this object at start
    engine::Ref<engine::GameObject> target; // followed through its transform (the worm)
    float minPos = 0;                       // least camera x: half the view width, set at start
    float maxPos = 10;                      // greatest camera x, set by the level builders
    engine::Vector3 shift;                  // from the target to the camera's goal
    bool adjustPosAtStart = true;           // start at x = half the view width

    // The camera whose view this component steers: `cam`, or the one on this object before start.
    engine::Camera* camera() const;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 targetPos;
};
