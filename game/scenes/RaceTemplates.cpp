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

void RaceTemplates::Register() {
    const std::string folder = std::string(kFolder) + "/";
    const Block shipped[] = {
        {folder + "Spikes", 1, {{TrapTemplates::kSpikes, 0}}},
        {folder + "Axe", 1, {{TrapTemplates::kAxe, 0}}},
        // The tower stands 5.7 units left of the drop point: the block starts at the tower.
        {folder + "Crane", 7.5f, {{TrapTemplates::kCrane, 6.5f}}},
    };
    for (const Block& b : shipped)
        if (auto error = RegisterBlock(b)) engine::Log::Error(*error);
}

std::vector<std::string> RaceTemplates::Blocks() { return engine::Resources::List(kFolder); }
