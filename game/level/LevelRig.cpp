/*
 * Creates the camera, parents, markers and generator as separate objects, then hands the generator
 * its references. It sets neither the level description nor the level name, so the caller supplies
 * them before building.
 */
#include "game/level/LevelRig.h"

#include "engine/render/Camera.h"

using engine::GameObject;

LevelRig LevelRig::Create(float orthographicSize) {
    LevelRig rig;
    rig.camera = GameObject::Create("Main Camera");
    rig.camera->tag = "MainCamera";
    // Backdrop heights count from the view's bottom edge, which the ground's bottom meets.
    rig.camera->transform().SetPosition({0, orthographicSize, -10});
    // At 5 the view spans y 0 to 10, matching the 2 * o that LayBackdrop measures from.
    rig.camera->AddComponent<engine::Camera>()->orthographicSize = orthographicSize;
    rig.wormCamera = rig.camera->AddComponent<WormCamera>();
    rig.world = GameObject::Create("World");
    rig.obstacles = GameObject::Create("Obstacles");
    rig.flag = GameObject::Create("Flag");
    // The generator moves the markers along x alone, so this height stays.
    rig.flag->transform().SetPosition({0, kMarkerY, 0});
    rig.stopTank = GameObject::Create("StopTank");
    rig.stopTank->transform().SetPosition({0, kMarkerY, 0});
    rig.generator = GameObject::Create("LevelGenerator")->AddComponent<LevelGenerator>();
    rig.generator->cam = rig.wormCamera;
    rig.generator->worldParent = rig.world;
    rig.generator->obstaclesParent = rig.obstacles;
    rig.generator->flag = rig.flag;
    rig.generator->stopTank = rig.stopTank;
    return rig;
}
