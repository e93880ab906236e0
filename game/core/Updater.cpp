/*
 * Runs a stored callback from the engine's frame update, either on each frame or when a countdown
 * runs out.
 */
#include "game/core/Updater.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace VexoTools::Common {

Updater* Updater::CreateUpdater(UpdateMethod method, const std::string& name, float period) {
    auto* go = engine::GameObject::Create(name.empty() ? "Updater" : name);
    auto* u = go->AddComponent<Updater>();
    u->SetUpdateMethod(std::move(method), period);
    return u;
}

void Updater::SetUpdateMethod(UpdateMethod method, float newPeriod) {
    updateMethod = std::move(method);
    SetPeriod(newPeriod);
}

void Updater::SetPeriod(float newPeriod) {
    // With period 5 and 3 s left, a change to 2 gives 3 + 2 - 5 = 0, so the next Update calls. A
    // new updater starts at 0 and 0 and so waits one full period.
    timer += newPeriod - period;
    period = newPeriod;
}

void Updater::ExecuteNow() {
    if (updateMethod) updateMethod();
}

void Updater::Start() { engine::DontDestroyOnLoad(gameObject()); }

void Updater::Update() {
    if (!updateMethod) return;
    if (period <= 0) {
        updateMethod();
        return;
    }
    timer -= engine::Time::deltaTime();
    if (timer <= 0) {
        updateMethod();
        // The overshoot is dropped, so one long frame gives one call rather than several to catch
        // up.
        timer = period;
    }
}

}  // namespace VexoTools::Common
