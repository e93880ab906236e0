#pragma once
// Starts the social network library, or reports an app activation when it already runs. While the
// library's own screens cover the game, the game's time stands still.
#include "engine/core/Component.h"

class FBInit : public engine::Component {
public:
    static constexpr const char* kInitFailedLog = "Failed to Initialize the Facebook SDK";

    void Awake() override;

    void InitCallback();
    void OnHideUnity(bool isGameShown);
};
