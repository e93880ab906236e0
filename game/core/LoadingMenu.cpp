/*
 * Spins the picture each frame and polls the provider chosen by OnShow for the bar's progress.
 */
#include "game/core/LoadingMenu.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace VexoTools::Common {

void LoadingMenu::OnShow(const std::any& data) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so other
    // data drops the previous load's provider.
    const auto* p = std::any_cast<std::shared_ptr<DataProvider>>(&data);
    provider_ = p ? *p : nullptr;
    if (engine::ui::Image* bar = progressBar.get()) bar->fillAmount = 0;
}

void LoadingMenu::Update() {
    if (engine::GameObject* go = image.get())
        go->transform().SetLocalRotation(go->transform().localRotation() + kDegreesPerSecond * engine::Time::deltaTime());
    if (engine::ui::Image* bar = progressBar.get())
        if (provider_ && provider_->GetData) bar->fillAmount = engine::Mathf::Clamp01(provider_->GetData());
}

}  // namespace VexoTools::Common
