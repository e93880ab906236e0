#pragma once
// Stand-in for a social network library: initialisation with a completion callback and a
// visibility callback (the game shown or hidden behind the library's own screens), and app
// activations, each recorded in the analytics file as {"service":"social","event":"activate"}.
#include <functional>

namespace engine {

class SocialService {
public:
    static bool IsInitialized();
    // Initialises at once (there is nothing to reach) and calls onInit.
    static void Init(std::function<void()> onInit, std::function<void(bool shown)> onVisibility);
    static void ActivateApp();
    // The library's screens coming up or going (raises the visibility callback).
    static void SetGameShown(bool shown);
    static void Reset();  // tests
};

}  // namespace engine
