#pragma once
// The tutorial ("Tutorial"): past an axe, the camera shows a shooting mole, time freezes for the
// tap that saves the worm from its first bullet, then a crawl past the hiding mole to the end.
class TutorialScene {
public:
    static constexpr float kAxeX = 3.5f;
    static constexpr float kBeginX = 7.6f;   // left edge of the first step's end zone
    // Centre of the zone that freezes the first bullet: just ahead of the waiting worm, so that
    // once time runs again the bullet is past it within the second before control returns.
    static constexpr float kPauseX = 8.1f;
    static constexpr float kHideX = 8.9f;    // left edge of the zone that sends the mole down
    static constexpr float kMoleX = 13.5f;
    static constexpr float kSleepyMoleX = 16;
    static constexpr float kFinishX = 18;    // left edge of the end zone
    static constexpr float kFlagX = 19.5f;

    static void Build();

    TutorialScene() = delete;
};
