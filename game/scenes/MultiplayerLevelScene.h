#pragma once
// The "MultiplayerLevel" scene: one race. The player's worm is created first (hazards watch the
// first worm they find), then the opponent's worm with its bot; each carries its name over it.
// The spawner builds the track and moves the flag and the mole beyond it; the race level runs the
// race; the HUD shows the distance, the place and both death counts; one menu serves as pause and
// result menu. Start order: spawner, race level, bots (StartOrder.cpp).
class MultiplayerLevelScene {
public:
    static constexpr const char* kName = "MultiplayerLevel";
    static constexpr float kWormStartX = -0.5f;  // behind the start line: the race walks the worms in

    static void Build();

    MultiplayerLevelScene() = delete;
};
