#pragma once
// A loaded scene: its name, build index and root objects in creation order.
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    std::string name;
    int buildIndex = -1;
    const std::vector<GameObject*>& rootObjects() const { return roots_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::vector<GameObject*> roots_;
};

}  // namespace engine
