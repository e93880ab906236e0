#pragma once
// The level map scene ("LevelSelect") as its designer would lay it out: the painted map in a
// vertical scroll view with its scroll bar on the right, one anchor point per road stop, an icon
// for each level of the level list (stops beyond the list stay empty), the dancing worm, the
// lives and coin counters, the back and race buttons, the no-lives panel and the input block of
// the introduction. Objects are named uniquely within the scene: "Level<n>Icon" (1-based) with
// its parts "LevelNum<n>", "ImgTime<n>", "LblTime<n>"; "BtnBack", "BtnRace", "LblLives",
// "LblBalance", "NoLivesPanel", "BtnNoLivesClose", "Block", "DancingWorm".
class LevelSelectScene {
public:
    static void Build();
    LevelSelectScene() = delete;
};
