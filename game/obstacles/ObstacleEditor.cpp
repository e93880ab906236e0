/*
 * Gives index-checked access to the designer's parameter set and pushes separate per-template
 * lists into the obstacle templates. The accessors work on `parameters`, while Apply reads only
 * `prefabs` and `prefabsParameters`, so an edit through SetParameterValue does not reach a
 * template by itself.
 */
#include "game/obstacles/ObstacleEditor.h"

#include "engine/core/Log.h"

const Parameter* ObstacleEditor::At(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= parameters.size()) return nullptr;
    // The pointer leads into the vector and is invalid once that reallocates, so it must not be
    // kept.
    return &parameters[static_cast<size_t>(i)];
}

int ObstacleEditor::GetParametersCount() { return static_cast<int>(parameters.size()); }

std::string ObstacleEditor::GetParameterName(int i) {
    const Parameter* p = At(i);
    return p ? p->name : "Name";
}

Parameter::Type ObstacleEditor::GetParameterType(int i) {
    const Parameter* p = At(i);
    return p ? p->type : Parameter::Type::None;
}

std::optional<Parameter::Value> ObstacleEditor::GetParameterValue(int i) {
    const Parameter* p = At(i);
    if (!p) return std::nullopt;
    return p->value();
}

void ObstacleEditor::SetParameterValue(int i, const std::optional<Parameter::Value>& v) {
    if (At(i)) parameters[static_cast<size_t>(i)].SetValue(v);
}

void ObstacleEditor::Apply() {
    for (size_t i = 0; i < prefabs.size(); ++i) {
        Obstacle* obstacle = prefabs[i].get();
        if (!obstacle || i >= prefabsParameters.size()) {
            // With three templates and two lists, index 2 is logged and skipped while the others
            // are still applied.
            engine::Log::Error("ObstacleEditor " + Name + ": template " + std::to_string(i) +
                               (obstacle ? " has no parameter list" : " is missing") + "; skipped");
            continue;
        }
        for (const Parameter& p : prefabsParameters[i].list) obstacle->ApplyParameter(&p);
    }
}
