#pragma once
// Scene objects by name for scripts: every object of the loaded scenes, inactive ones included,
// must carry a name once; a name found twice is an error that names both paths.
#include <string>

#include "engine/core/Engine.h"

namespace inchworm {

class ObjectLookup {
public:
    struct Result {
        engine::GameObject* object = nullptr;  // null when none or more than one has the name
        std::string duplicate;                 // set when the name is not unique: both paths
    };
    static Result Find(const engine::Engine& engine, const std::string& name);
    static std::string PathOf(const engine::GameObject* object);  // "Canvas/Menu/Play"
    static bool IsWithin(const engine::GameObject* object, const engine::GameObject* ancestor);
};

}  // namespace inchworm
