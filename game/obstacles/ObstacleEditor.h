#pragma once
// Designer-side holder of one obstacle family's parameter set and of the parameter lists meant for
// several of its templates. Nothing in play calls it; tools and template builders do.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/obstacles/Obstacle.h"
#include "game/obstacles/Parameter.h"
#include "game/obstacles/ParametersList.h"

class ObstacleEditor : public engine::Component {
public:
    std::string Name;                     // display name of the family
    std::vector<Parameter> parameters;    // the set shown to the designer
    bool folded = false;                  // display state
    int numPrefabs = 0;                   // template slots shown
    std::vector<engine::Ref<Obstacle>> prefabs;       // templates that receive parameters
    std::vector<ParametersList> prefabsParameters;    // entry i: the parameters for prefabs[i]

    virtual int GetParametersCount();
    // "Name" for an index outside the set.
    virtual std::string GetParameterName(int i);
    // None for an index outside the set.
    virtual Parameter::Type GetParameterType(int i);
    // Nothing for an index outside the set.
    virtual std::optional<Parameter::Value> GetParameterValue(int i);
    // Writes through the parameter's own type rule; an index outside the set changes nothing.
    virtual void SetParameterValue(int i, const std::optional<Parameter::Value>& v);

    // Applies entry i of prefabsParameters to template i, in order. A template without an entry, or
    // one that no longer exists, is skipped with a log line.
    void Apply();

private:
    const Parameter* At(int i) const;
};
