#pragma once
// The race blocks: small groups of hazards that the race track spawner strings together. A block
// is a list of hazard templates at offsets from the block's origin and the room it takes along x.
//
// A block is checked when registered: a hazard that holds a Rock is refused, since a rock calls
// the level controller and needs the tank's end marker, neither of which a race scene has.
//
// Only hazards the bot judges (axes, spikes, cranes; no mole, see RaceTemplates.cpp) and conveyors
// go into a block:
//
//   "RaceBlocks/Spikes"          a spike row
//   "RaceBlocks/Axe"             a swinging axe
//   "RaceBlocks/Crane"           a crane dropping cargo, its tower inside the block
//   "RaceBlocks/SpikesTwin"      two spike rows, the second on a quicker beat
//   "RaceBlocks/ConveyorSpikes"  a conveyor carrying the worm back, then spikes
//   "RaceBlocks/AxeAndSpikes"    an axe, then slow spikes
//   "RaceBlocks/ConveyorAxe"     a conveyor, then an axe
//   "RaceBlocks/CraneAndSpikes"  a crane, then spikes
//   "RaceBlocks/SpikesAndAxe"    quick spikes, then a late axe
#include <optional>
#include <string>
#include <vector>

class RaceTemplates {
public:
    static constexpr const char* kFolder = "RaceBlocks";

    struct Part {
        std::string prefab;  // a hazard template path
        float x = 0;         // from the block's origin, world units
    };
    struct Block {
        std::string name;    // the template path
        float length = 0;    // the block's MultiplayerBlock length
        std::vector<Part> parts;
    };

    // The shipped blocks, in registration order.
    static const std::vector<Block>& Shipped();
    // Registers the shipped blocks with the current engine.
    static void Register();
    // Registers one block, or refuses it: the message names the block and the part. A refused
    // block is not registered.
    static std::optional<std::string> RegisterBlock(const Block& block);
    // The blocks registered with the current engine, in registration order.
    static std::vector<std::string> Blocks();

    RaceTemplates() = delete;
};
