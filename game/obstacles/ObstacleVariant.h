#pragma once
// A named variant of an obstacle template: its own registered template, a copy of the base template
// with a list of parameters applied once through the obstacle's ApplyParameter. Because the copy is
// deep, template parts that live inside the base (a mole's projectile template is an inactive child
// of the mole) are the variant's own, so its parameters change only the variant.
//
// The variant's template holds one child, the copy of its base (the engine copies whole trees into
// a new object only); the variant's obstacle is the first one in that copy, found with
// GetComponentInChildren, so a variant may also copy another variant. The copy is taken when the variant is first loaded, so a change made to
// the base template before then reaches the variant, and the variant's later copies.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/obstacles/Parameter.h"

struct ObstacleVariant {
    std::string name;  // registry path of the variant ("Obstacles/AxeFast")
    std::string base;  // registry path of the template it copies ("Obstacles/Axe")
    std::vector<Parameter> parameters;  // applied in order

    struct Problem {
        std::string field;   // "name" or "base"
        std::string detail;  // what is wrong
    };
    // Why the variant cannot be registered now: its name must be free, and its base registered and
    // holding an obstacle (which builds the base template) or among `pending`, the variants to be
    // registered with this one, checked before it. Nothing when it can.
    std::optional<Problem> Check(const std::set<std::string>& pending = {}) const;
    // Registers the variant's builder under `name`; check first.
    void Register() const;

    // Fills `root` with a copy of the template at `base` and applies `parameters` to its first obstacle.
    static void Build(engine::GameObject& root, const std::string& base, const std::vector<Parameter>& parameters);
};
