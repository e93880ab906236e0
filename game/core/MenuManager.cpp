/*
 * Keeps menus under one canvas and moves between them with a stack. Awake provides the canvas,
 * prepares the alert window and collects the templates. ShowMenu takes a registered menu or copies
 * a template, then activates it and passes it the data; Back hides the top and shows the one
 * below. The map menus holds the registered instances, allMenus the templates, and prevMenu the
 * menu last shown with register_ or returned to by Back.
 */
#include "game/core/MenuManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"

namespace VexoTools::Common {

std::vector<engine::GameObject*> MenuManager::MenuTemplates() {
    std::vector<engine::GameObject*> out;
    for (const std::string& path : engine::Resources::List("Menus"))
        if (engine::GameObject* tpl = engine::Resources::Load(path)) out.push_back(tpl);
    return out;
}

MenuManager* MenuManager::Instance() {
    if (!instance) {
        auto* m = engine::GameObject::Create("MenuManager")->AddComponent<MenuManager>();
        // Inside a scene build Awake comes later; the new manager is the instance already.
        if (!instance) instance = m;
    }
    return instance.get();
}

void MenuManager::Awake() {
    // A second manager removes itself before it builds anything. It must return at once, since the
    // object is gone after DestroyImmediate.
    if (instance && instance.get() != this) {
        engine::Engine::Current().DestroyImmediate(this);
        return;
    }
    instance = this;
    if (!canvas) {
        // A screen overlay scaled to keep the whole 1920 x 1080 reference area in view; enabled
        // canvases take part in the UI's hit testing.
        engine::GameObject* c = engine::GameObject::Create("MenuCanvas");
        c->layer = kUILayer;
        c->AddComponent<engine::ui::RectTransform>();
        auto* cv = c->AddComponent<engine::ui::Canvas>();
        cv->uiScaleMode = engine::ui::Canvas::ScaleMode::ScaleWithScreenSize;
        cv->referenceResolution = {1920, 1080};
        cv->screenMatchMode = engine::ui::Canvas::ScreenMatchMode::FitInside;
        canvas = cv;
    }
    for (engine::GameObject* tpl : MenuTemplates()) {
        // Only the first template that carries an AlertWindow is copied; the break ends the
        // search.
        if (!tpl->GetComponent<AlertWindow>()) continue;
        engine::GameObject* go = engine::Instantiate(*tpl, &canvas->transform());
        go->transform().SetLocalScale({1, 1, 1});
        auto* rt = go->GetComponent<engine::ui::RectTransform>();
        if (!rt) rt = go->AddComponent<engine::ui::RectTransform>();
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition({0, 0});
        go->SetActive(false);
        alertWindow = go->GetComponent<AlertWindow>();
        engine::Log::Info("Alert pref found");
        break;
    }
    engine::Log::Info("Finish initializing");
    FindAllMenus();
}

void MenuManager::FindAllMenus() {
    allMenus.clear();
    for (engine::GameObject* tpl : MenuTemplates())
        if (IMenu* m = tpl->GetComponent<IMenu>()) allMenus.emplace_back(m);
    engine::Log::Info("Found " + std::to_string(allMenus.size()) + " menus");
}

// Gives null both for an unknown name and for an entry whose reference is empty, so RegisterMenu
// can reuse such a name.
IMenu* MenuManager::Registered(const std::string& name) const {
    auto it = menus.find(name);
    return it == menus.end() ? nullptr : it->second.get();
}

// A name that is already taken is refused and the earlier menu stays. A new menu starts inactive,
// so registering never shows it.
bool MenuManager::RegisterMenu(const std::string& name, IMenu* menu) {
    if (!menu || Registered(name)) return false;
    menus[name] = menu;
    engine::GameObject* go = menu->gameObject();
    if (canvas) go->transform().SetParent(&canvas->transform(), false);
    // Graphics draw themselves in this UI, so the rectangle is all a menu may lack.
    if (!go->GetComponent<engine::ui::RectTransform>()) go->AddComponent<engine::ui::RectTransform>();
    go->layer = kUILayer;
    go->SetActive(false);
    return true;
}

// With register_ false the menu is shown without entering the stack or becoming prevMenu, so
// Back() will not return to it.
void MenuManager::ShowMenu(const std::string& name, bool firstInStack, const std::any& data, bool disablePrev, bool register_) {
    IMenu* menu = Registered(name);
    if (!menu) {
        for (auto& tplRef : allMenus) {
            IMenu* tpl = tplRef.get();
            // GetName() on a template may derive and store a name there, which is why the copy's
            // own name is asked for again when it is registered.
            if (!tpl || tpl->GetName() != name) continue;
            engine::GameObject* copy = engine::Instantiate(*tpl->gameObject());
            IMenu* m = copy->GetComponent<IMenu>();
            if (m && RegisterMenu(m->GetName(), m)) menu = m;
            break;
        }
    }
    // An unknown name leaves the stack and the visible menus untouched.
    if (!menu) return;
    if (firstInStack) {
        for (auto& m : menuStack)
            if (m) m->gameObject()->SetActive(false);
        menuStack.clear();
    }
    // Hiding comes before activation, so showing the menu that is already prevMenu leaves it
    // active.
    if (disablePrev && prevMenu) prevMenu->gameObject()->SetActive(false);
    if (register_) menuStack.emplace_back(menu);
    menu->gameObject()->SetActive(true);
    menu->transform().SetAsLastSibling();
    // The object is already active when OnShow runs.
    menu->OnShow(data);
    if (register_) prevMenu = menu;
}

void MenuManager::Back() {
    engine::Log::Info("Back " + std::to_string(menuStack.size()));
    // The last menu on the stack cannot be left this way. With A and B stacked, Back() hides B,
    // pops it and shows A.
    if (menuStack.size() < 2) return;
    if (IMenu* top = menuStack.back().get()) top->gameObject()->SetActive(false);
    if (menus.size() < 2) return;
    menuStack.pop_back();
    prevMenu = menuStack.back();
    if (IMenu* m = prevMenu.get()) {
        m->gameObject()->SetActive(true);
        // The menu returned to gets empty data, not what it was first shown with, so each OnShow
        // must accept an empty any; LoadingMenu then empties its bar.
        m->OnShow(std::any());
    }
}

void MenuManager::ShowAlert(const std::string& message, float width, float height, std::function<void(bool)> onAction,
                            const std::string& refuse, const std::string& accept, engine::Color colour) {
    (void)width;
    (void)height;
    AlertWindow* w = alertWindow.get();
    // Without an alert template nothing is shown and onAction is never called.
    if (!w) return;
    w->Show(message, refuse, accept, colour);
    // Assigned after Show(), so an earlier alert's handler is still in place while Show() runs.
    w->onAction = std::move(onAction);
    w->transform().SetAsLastSibling();
}

void MenuManager::ShowAlert(const std::string& message, float width, float height, std::function<void(bool)> onAction,
                            const std::string& refuse, const std::string& accept) {
    ShowAlert(message, width, height, std::move(onAction), refuse, accept, engine::Color{1, 1, 1, 1});
}

}  // namespace VexoTools::Common
