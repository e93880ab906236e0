#pragma once
// Builds a story level from its description: two rows of ground tiles with grass and random litter,
// the backdrop layers tiled with random gaps, one copy of each obstacle cell's template, the finish
// flag and the tank stop marker, and the camera's travel limit. Every random choice comes from
// VexoRandom seeded with the level's seed, in a fixed order, so a description always gives the
// same level. Building again replaces the previous level.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/level/Controller.h"
#include "game/level/WormCamera.h"

class LevelGenerator : public Controller {
public:
    static constexpr float kWidestAspect = 2.4f;  // 21:9: the backdrop covers views up to this wide
    engine::Ref<WormCamera> cam;                  // gets maxPos; holds the clouds and the sky fitter
    engine::Ref<engine::GameObject> worldParent;  // ground, grass, litter and backdrop go here
    engine::Ref<engine::GameObject> obstaclesParent;
    engine::Ref<engine::GameObject> flag;         // the finish flag
    engine::Ref<engine::GameObject> stopTank;     // where a tank ride ends
    std::string levelName;                        // names the level in log lines

    // LoadLevel, PlaceObstacles, then deactivates the generator's own object.
    void BuildLevel();
    // Ground, grass, litter, clouds, sky and backdrop; nothing without a level.
    void LoadLevel();
    // Obstacle copies, the finish and the tank stop. A cell whose template is missing stops the
    // placement there with a log line.
    void PlaceObstacles();
    // Destroys at once everything under worldParent, active or not, but not worldParent itself.
    void DeleteWorld();

    // Designer tools. Generate draws a new seed (0..9999) and reloads the level without obstacles.
    void Generate();
    void InsertParalaxObject(int ind);
    void RemoveParalaxObject(int ind);

private:
    void LayGround();
    void LayBackdrop();
};
