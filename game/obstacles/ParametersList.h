#pragma once
// The parameters meant for one obstacle template, in the order they are applied.
#include <vector>

#include "game/obstacles/Parameter.h"

struct ParametersList {
    std::vector<Parameter> list;
    bool operator==(const ParametersList&) const = default;
};
