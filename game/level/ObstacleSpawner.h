#pragma once
// Builds a race track without a level description: `blocks` race blocks picked at random from
// `prefabs` and strung along the ground with random gaps, then ground, grass and backdrop copies
// over the resulting length, the finish flag and a mole beyond it moved to the end, and the bots
// told where the finish is. Its choices come from the engine's shared generator; only the grass
// sprites come from VexoRandom, continuing its sequence (no re-seeding).
//
// The block copies have no parent: DeleteWorld leaves them, and the next Spawn removes them. They
// stay idle until the race level activates every obstacle at the start of the race.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

class Flag;
class Mole0;
class WormBot;
class WormCamera;

class ObstacleSpawner : public engine::Component {
public:
    using SpritePtr = std::shared_ptr<const engine::Sprite>;

    engine::Ref<WormCamera> cam;                              // receives maxPos
    SpritePtr ground;                                         // ground tiles
    std::vector<SpritePtr> grass;                             // at least one
    std::vector<engine::Ref<engine::GameObject>> paralaxObjects;  // backdrop templates with a sprite renderer
    bool generateOnStart = true;
    std::vector<engine::Ref<engine::GameObject>> prefabs;     // race block templates; at least one
    float step = 1;     // world units per gap unit
    bool whole = false; // whole world units for the first position and every advance
    float minGap = 3;
    float maxGap = 5;
    std::vector<engine::Ref<engine::GameObject>> generated;   // the block copies of the last build
    engine::Ref<engine::GameObject> worldParent;              // ground, grass and backdrop go here
    engine::Ref<Flag> flag;                                   // may be empty
    engine::Ref<Mole0> mole;                                  // may be empty; stationed beyond the finish
    int blocks = 4;
    std::vector<engine::Ref<WormBot>> bots;                   // learn the finish

    void Start() override;

    // Builds a track. Nothing happens (one error line) without a block template or grass sprite.
    void Spawn();
    // Destroys at once everything under worldParent, active or not, but not worldParent itself.
    void DeleteWorld();

    float finish() const { return length; }  // x of the finish of the last build

private:
    float length = 0;
};
