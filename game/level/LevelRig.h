#pragma once
// The scene pieces a level build needs around the generator: the camera, the two parents, the
// finish flag and the tank stop marker (plain markers here; the level scene dresses them), all
// wired into a LevelGenerator. Used for headless builds and by the level scene.
#include "engine/core/GameObject.h"
#include "game/level/LevelGenerator.h"
#include "game/level/WormCamera.h"

struct LevelRig {
    static constexpr float kOrthographicSize = 5;  // half the view height, world units
    static constexpr float kMarkerY = 2;           // flag and tank stop stand on the ground

    engine::GameObject* camera = nullptr;  // tagged "MainCamera", its view's bottom edge on y = 0
    WormCamera* wormCamera = nullptr;
    engine::GameObject* world = nullptr;
    engine::GameObject* obstacles = nullptr;
    engine::GameObject* flag = nullptr;
    engine::GameObject* stopTank = nullptr;
    LevelGenerator* generator = nullptr;

    // In the current engine's active scene.
    static LevelRig Create(float orthographicSize = kOrthographicSize);
};
