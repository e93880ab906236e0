#include "game/scenes/RaceTemplates.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/level/MultiplayerBlock.h"
#include "game/obstacles/Rock.h"
#include "game/scenes/TrapTemplates.h"

std::optional<std::string> RaceTemplates::RegisterBlock(const Block& block) {
    for (const Part& part : block.parts) {
        engine::GameObject* tpl = engine::Resources::Load(part.prefab);
        if (!tpl) return "race block \"" + block.name + "\": no hazard template named \"" + part.prefab + "\"";
        if (!tpl->GetComponentsInChildren<Rock>(true).empty())
            return "race block \"" + block.name + "\" refused: \"" + part.prefab +
                   "\" holds a Rock, which needs the level controller and the tank's end marker";
    }
    engine::Resources::Register(block.name, [block](engine::GameObject& root) {
        root.AddComponent<MultiplayerBlock>()->length = block.length;
        for (const Part& part : block.parts) {
            engine::GameObject* copy = engine::Instantiate(*engine::Resources::Load(part.prefab), &root.transform());
            engine::Vector3 p = copy->transform().localPosition();
            p.x = part.x;
            copy->transform().SetLocalPosition(p);
            copy->SetActive(true);
        }
    });
    return std::nullopt;
}

const std::vector<RaceTemplates::Block>& RaceTemplates::Shipped() {
    // A block's origin is its left edge and its length the right end of its last hazard's reach,
    // rounded up to a half unit: the spawner's gap starts where the block ends. Reaches: spikes 0.8
    // wide, a conveyor's belt 1.9, an axe's swing 1.9, a crane from its tower 5.7 left of the drop
    // point to the widest cargo 0.55 right of it. The race track stands blocks on whole units, so
    // hazards at half-unit offsets keep the levels' grid. Hazards of a block stand far enough apart
    // that a worm can stop between them and take each on its own rhythm.
    //
    // No mole: the bot judges every mole wherever it is, and a mole's shots fly back over the
    // blocks before it, where a worm waiting at spikes or an axe cannot also duck them.
    static const std::vector<Block> blocks = [] {
        const std::string f = std::string(kFolder) + "/";
        using T = TrapTemplates;
        return std::vector<Block>{
            {f + "Spikes", 1, {{T::kSpikes, 0.5f}}},
            {f + "Axe", 2.5f, {{T::kAxe, 1.5f}}},
            {f + "Crane", 7.5f, {{T::kCrane, 6.5f}}},
            {f + "SpikesTwin", 4, {{T::kSpikes, 0.5f}, {"Obstacles/SpikesFast", 3.5f}}},
            {f + "ConveyorSpikes", 5, {{T::kConveyor, 1.5f}, {T::kSpikes, 4.5f}}},
            {f + "AxeAndSpikes", 5, {{T::kAxe, 1.5f}, {"Obstacles/SpikesSlow", 4.5f}}},
            {f + "ConveyorAxe", 5.5f, {{T::kConveyor, 1.5f}, {T::kAxe, 4.5f}}},
            {f + "CraneAndSpikes", 10, {{T::kCrane, 6.5f}, {T::kSpikes, 9.5f}}},
            {f + "SpikesAndAxe", 4.5f, {{"Obstacles/SpikesFast", 0.5f}, {"Obstacles/AxeDelayed", 3.5f}}},
        };
    }();
    return blocks;
}

void RaceTemplates::Register() {
    for (const Block& b : Shipped())
        if (auto error = RegisterBlock(b)) engine::Log::Error(*error);
}

std::vector<std::string> RaceTemplates::Blocks() { return engine::Resources::List(kFolder); }
