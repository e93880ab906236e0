#pragma once
// The title ("FirstScene"): Play, the intro and outro replays and the social page button.
class TitleScene {
public:
    static void Build();

    TitleScene() = delete;
};
