#pragma once
// The worm's templates: "Prefabs/Worm" (the worm with its two pose colliders and shield pictures)
// and "Prefabs/BrokenWorm" (the debris: two thrown halves and a blood splash). Sprites resolve by
// name in the main sprite source, and the step sounds in the main clip library ("step_up",
// "step_down"), when a template is first built.
#include <string>

#include "engine/core/Math.h"

class WormTemplates {
public:
    static constexpr const char* kWorm = "Prefabs/Worm";
    static constexpr const char* kBrokenWorm = "Prefabs/BrokenWorm";
    static constexpr int kOrder = 10;  // the worm's sorting order within the default layer

    // Child names inside the worm template.
    static constexpr const char* kUnbentCollider = "UnbentCollider";
    static constexpr const char* kBentCollider = "BentCollider";
    static constexpr const char* kUnbentShield = "UnbentShield";
    static constexpr const char* kBentShield = "BentShield";

    // Pose outlines in world units; both poses stand on the worm's origin (bottom centre).
    static constexpr engine::Vector2 kUnbentSize{1.5f, 0.5f};
    static constexpr engine::Vector2 kBentSize{1.0f, 0.7f};

    // Registers both templates with the current engine.
    static void Register();
};
