#pragma once
// The tutorial ("Tutorial"): past an axe, the camera shows a shooting mole, time freezes for the
// tap that saves the worm from its first bullet, then a crawl past the hiding mole to the end.
class TutorialScene {
public:
    static constexpr float kAxeX = 3.5f;
    static constexpr float kBeginX = 7.6f;   // left edge of the first step's end zone
    static constexpr float kPauseX = 9.9f;   // centre of the zone that freezes the first bullet
    static constexpr float kHideX = 13.6f;   // left edge of the zone that sends the mole down
    static constexpr float kMoleX = 16;
    static constexpr float kFinishX = 18;    // left edge of the end zone
    static constexpr float kFlagX = 19.5f;

    static void Build();

    TutorialScene() = delete;
};
