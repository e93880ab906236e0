/*
 * Forwards each call to the engine that is current at that moment, so a path registered under one
 * engine is not thereby known to another.
 */
#include "engine/core/Resources.h"

#include "engine/core/Engine.h"

namespace engine {

void Resources::Register(const std::string& path, Builder builder) {
    Engine::Current().RegisterResource(path, std::move(builder));
}

bool Resources::Has(const std::string& path) { return Engine::Current().HasResource(path); }

GameObject* Resources::Load(const std::string& path) { return Engine::Current().LoadResource(path); }

std::vector<std::string> Resources::List(const std::string& folder) { return Engine::Current().ListResources(folder); }

}  // namespace engine
