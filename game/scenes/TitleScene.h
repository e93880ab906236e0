#pragma once
// The title ("FirstScene"): Play, the intro and outro replays and the social page button.
#include <functional>

class TitleScene {
public:
    static void Build();
    // Hides the advertising banner; empty until the ads layer exists, then set once by the app.
    static std::function<void()>& HideBanner();

    TitleScene() = delete;
};
