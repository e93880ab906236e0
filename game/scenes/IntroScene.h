#pragma once
// The intro cutscene ("Intro"): a pan over the meadow to the mole and the teapot.
class IntroScene {
public:
    static constexpr float kStartX = 0, kEndX = 12;  // the camera's travel

    static void Build();

    IntroScene() = delete;
};
