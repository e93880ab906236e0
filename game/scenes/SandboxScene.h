#pragma once
// The play sandbox ("Sandbox"): the first shipped level, the worm, a test hazard and a tank, with
// a ride and a restart button and no menus; a developer's scene for trying things out.

class SandboxScene {
public:
    static void Build();

    SandboxScene() = delete;
};
