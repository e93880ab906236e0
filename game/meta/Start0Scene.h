#pragma once
// The boot scene: resets the per-run flags, loads the title in the background with its activation
// held back, and lets it in after 5 s, or 0.5 s after StartNow (or when the load ends, if later).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

class Start0Scene : public engine::Component {
public:
    static constexpr float kWait = 5;      // seconds without a tap
    static constexpr float kQuickWait = 0.5f;

    // Designer-set.
    std::string nextScene = "FirstScene";
    // Starts the remote ads settings download, which the title's hold gives time to arrive.
    std::function<void()> loadAdsSettings;

    void Start() override;
    void StartNow();

    float timer() const { return timer_; }
    bool waiting() const { return waiting_; }

private:
    engine::Routine Wait();

    std::shared_ptr<engine::AsyncOperation> game_;
    bool waiting_ = true;
    float timer_ = kWait;
};
