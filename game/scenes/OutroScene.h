#pragma once
// The ending ("Outro"): the worm crawls to the duck, they meet, a mole pops up, "THE END".
class OutroScene {
public:
    static void Build();

    OutroScene() = delete;
};
