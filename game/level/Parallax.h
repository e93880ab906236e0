#pragma once
// Shifts a backdrop copy with the camera by a depth factor: 0 stays fixed in the world, 1 moves
// with the camera.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Parallax : public engine::Component {
public:
    engine::Ref<engine::GameObject> cam;  // the camera's object
    float depth = 0;                      // 0..1

    void Start() override;
    void Update() override;

private:
    engine::Vector3 camStartPos;
    engine::Vector3 startPos;
};
