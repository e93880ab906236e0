#pragma once
// The loading screen: a spinner turning clockwise at 120 degrees per second of game time, and an
// optional bar filled with the progress of the load that showed the menu.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/core/DataProvider.h"
#include "game/core/IMenu.h"

namespace VexoTools::Common {

class LoadingMenu : public IMenu {
public:
    static constexpr float kDegreesPerSecond = -120.0f;

    engine::Ref<engine::GameObject> image;   // the spinner picture, designer-set
    engine::Ref<engine::ui::Image> progressBar;  // a filled image, designer-set; may be unset

    // data: the loader's std::shared_ptr<DataProvider>; anything else leaves the bar empty.
    void OnShow(const std::any& data) override;
    void Update() override;

private:
    std::shared_ptr<DataProvider> provider_;
};

}  // namespace VexoTools::Common
