#pragma once
// Shows full-screen menus by name over the current scene, with a stack for going back. Menus are
// registered instances, or copies made on demand from the templates of the resource folder "Menus"
// (engine::Resources paths "Menus/..." whose root holds an IMenu or an AlertWindow). One manager per
// scene: it is not kept across scene loads, and the next Instance() after a load makes a new one.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "game/core/AlertWindow.h"
#include "game/core/IMenu.h"

namespace VexoTools::Common {

class MenuManager : public engine::Component {
public:
    static constexpr int kUILayer = 5;  // the layer "UI"

    static inline engine::Ref<MenuManager> instance;
    static MenuManager* Instance();

    // The templates of the resource folder "Menus", in registration order.
    static std::vector<engine::GameObject*> MenuTemplates();

    engine::Ref<engine::ui::Canvas> canvas;  // designer-set or created as "MenuCanvas"
    std::map<std::string, engine::Ref<IMenu>> menus;
    std::vector<engine::Ref<IMenu>> menuStack;  // oldest first
    std::vector<engine::Ref<IMenu>> allMenus;   // the menu templates
    engine::Ref<IMenu> prevMenu;
    engine::Ref<AlertWindow> alertWindow;

    bool RegisterMenu(const std::string& name, IMenu* menu);
    void ShowMenu(const std::string& name, bool firstInStack, const std::any& data, bool disablePrev, bool register_);
    void Back();
    // width and height are accepted for the callers' sake; the window keeps its own size.
    void ShowAlert(const std::string& message, float width, float height, std::function<void(bool)> onAction,
                   const std::string& refuse, const std::string& accept, engine::Color colour);
    void ShowAlert(const std::string& message, float width, float height, std::function<void(bool)> onAction,
                   const std::string& refuse, const std::string& accept);

    void Awake() override;

private:
    void FindAllMenus();
    IMenu* Registered(const std::string& name) const;
};

}  // namespace VexoTools::Common
