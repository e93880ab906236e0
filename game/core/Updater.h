#pragma once
// Calls a function every frame, or every `period` seconds of scaled game time. Its scene object
// survives scene loads once the updater has started.
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace VexoTools::Common {

using UpdateMethod = std::function<void()>;

class Updater : public engine::Component {
public:
    UpdateMethod updateMethod;
    float timer = 0;   // seconds to the next call
    float period = 0;  // seconds between calls; 0 or less: every frame

    // A new scene object `name` ("Updater" when empty) holding an updater of `method` and `period`.
    static Updater* CreateUpdater(UpdateMethod method, const std::string& name, float period);

    void SetUpdateMethod(UpdateMethod method, float newPeriod);
    float Period() const { return period; }
    // Moves the pending wait by the change of period, so a shorter period brings the next call closer.
    void SetPeriod(float newPeriod);
    void ExecuteNow();

    void Start() override;
    void Update() override;
};

}  // namespace VexoTools::Common
