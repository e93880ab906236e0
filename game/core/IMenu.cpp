/*
 * Gives each menu default actions that forward to the shared menu manager, event manager or scene
 * loader.
 */
#include "game/core/IMenu.h"

#include "engine/core/SceneManager.h"
#include "game/core/EventManager.h"
#include "game/core/MenuManager.h"

namespace VexoTools::Common {

// A derived name is stored on first use, so registration and later lookups by name agree.
std::string IMenu::GetName() {
    if (menuName.empty()) menuName = "menu" + std::to_string(id().index);
    return menuName;
}

bool IMenu::Register() { return MenuManager::Instance()->RegisterMenu(GetName(), this); }

void IMenu::Back() { MenuManager::Instance()->Back(); }

engine::GameObject* IMenu::GO() { return gameObject(); }

void IMenu::ShowMenu(const std::string& name) { MenuManager::Instance()->ShowMenu(name, false, std::any(), true, true); }

// Back() changes nothing when fewer than two menus are stacked, so the explicit deactivation is
// what hides a lone menu.
void IMenu::Hide() {
    MenuManager::Instance()->Back();
    gameObject()->SetActive(false);
}

void IMenu::TriggerEvent(const std::string& name) { EventManager::Instance()->TriggerEvent(name); }

void IMenu::LoadLevel(const std::string& sceneName) { engine::SceneManager::LoadScene(sceneName); }

void IMenu::LoadLevel(int sceneIndex) { engine::SceneManager::LoadScene(sceneIndex); }

void IMenu::OnShow(const std::any&) {}

}  // namespace VexoTools::Common
