#pragma once
// Base of every menu. Its public operations are also what designers bind menu buttons to.
#include <any>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace VexoTools::Common {

class IMenu : public engine::Component {
public:
    std::string menuName;  // designer-set; when empty a name is derived once and kept

    virtual std::string GetName();
    virtual bool Register();
    virtual void Back();
    virtual engine::GameObject* GO();
    virtual void ShowMenu(const std::string& name);
    virtual void Hide();
    virtual void TriggerEvent(const std::string& name);
    virtual void LoadLevel(const std::string& sceneName);  // direct load, no loading screen
    virtual void LoadLevel(int sceneIndex);
    virtual void OnShow(const std::any& data);  // each time the manager shows the menu
};

}  // namespace VexoTools::Common
