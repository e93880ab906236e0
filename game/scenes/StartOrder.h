#pragma once
// Start order, scene by scene: the one place that says which component classes start before
// others that are due in the same frame. Every class not named starts at order 0, in the order it
// became due (creation order within one build).
//
// A component that configures another before that one starts (a race level drawing its bot's
// error level, the level checker's driver setting the finish) is given the lower order here.
#include <string>

// Sets the engine's start order for the scene being built; the scene registry calls it first in
// every builder.
void ApplyStartOrder(const std::string& scene);
