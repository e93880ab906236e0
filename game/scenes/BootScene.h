#pragma once
// The boot scene (build index 0): the splash over which the title loads.
#include <functional>

class BootScene {
public:
    static void Build();
    // Creates the long-lived ads set and starts the ads settings download; empty until the ads
    // layer exists, then set once by the app's wiring.
    static std::function<void()>& CreateAdsSet();

    BootScene() = delete;
};
