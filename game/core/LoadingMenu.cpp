#include "game/core/LoadingMenu.h"

#include "engine/core/Time.h"

namespace VexoTools::Common {

void LoadingMenu::Update() {
    if (engine::GameObject* go = image.get())
        go->transform().SetLocalRotation(go->transform().localRotation() + kDegreesPerSecond * engine::Time::deltaTime());
}

}  // namespace VexoTools::Common
