/*
 * Turns a variant description into a registered template. Check reports the first obstacle to
 * registering, Register stores a builder, and that builder calls Build to copy the base and set
 * its parameters.
 */
#include "game/obstacles/ObstacleVariant.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/obstacles/Obstacle.h"

std::optional<ObstacleVariant::Problem> ObstacleVariant::Check(const std::set<std::string>& pending) const {
    if (engine::Resources::Has(name) || pending.count(name))
        return Problem{"name", "a template named \"" + name + "\" is already registered"};
    // A pending base is not registered yet and cannot be loaded, so it is accepted by name alone.
    if (pending.count(base)) return std::nullopt;
    engine::GameObject* tpl = engine::Resources::Load(base);
    if (!tpl) return Problem{"base", "no template named \"" + base + "\" is registered"};
    if (!tpl->GetComponentInChildren<Obstacle>(true)) return Problem{"base", "template \"" + base + "\" holds no obstacle"};
    return std::nullopt;
}

void ObstacleVariant::Register() const {
    // The lambda holds its own copies of both values, so the ObstacleVariant may be gone when the
    // builder runs.
    engine::Resources::Register(name, [base = base, parameters = parameters](engine::GameObject& root) {
        Build(root, base, parameters);
    });
}

void ObstacleVariant::Build(engine::GameObject& root, const std::string& base, const std::vector<Parameter>& parameters) {
    engine::GameObject* tpl = engine::Resources::Load(base);
    if (!tpl) {
        engine::Log::Error("Obstacle variant " + root.name + ": no template named \"" + base + "\"");
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*tpl, &root.transform());
    // If this finds nothing, the copy stays under `root` without parameters applied.
    Obstacle* obstacle = copy->GetComponentInChildren<Obstacle>(true);
    if (!obstacle) {
        engine::Log::Error("Obstacle variant " + root.name + ": template \"" + base + "\" holds no obstacle");
        return;
    }
    for (const Parameter& p : parameters) obstacle->ApplyParameter(&p);
}
