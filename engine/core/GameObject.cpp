/*
 * Joins a scene object to the current engine and to its own transform tree. Creation, activation
 * changes and component start-up are handed to Engine. Questions about scene or template climb to
 * the root and are answered there for the whole tree, while searches go down from the engine's
 * roots and stop at the first match.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(std::string n) { name = std::move(n); }

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) {
    // Setting the flag to its present value ends here, so the engine hears of real changes only.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::Current().HierarchyChanged(*this);
}

Scene* GameObject::scene() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject()->scene_;
}

bool GameObject::isTemplate() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject() == Engine::Current().templateHolder_;
}

bool GameObject::Attach(std::unique_ptr<Component> c, const Component::TypeInfo& info) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->typeInfo_ = &info;
    components_.push_back(std::move(c));
    // Told after the push, so a cache that reads the component list here already finds the new
    // one.
    if (cache_) cache_->ComponentsChanged();
    Engine& e = Engine::Current();
    e.Register(raw);
    const Ref<Component> self(raw);
    e.ActivateComponent(*raw);  // Awake may free this object: touch nothing of it afterwards
    // The weak reference is tested first, so raw is read only while the component still exists.
    return self && !raw->destroyed_;
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    for (GameObject* root : Engine::Current().Roots()) {
        // false leaves out an inactive object together with everything below it.
        root->VisitSubtree(false, [&](const GameObject& g) {
            if (g.name == name) found = const_cast<GameObject*>(&g);
            return !found;
        });
        if (found) break;
    }
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    for (GameObject* root : Engine::Current().Roots()) {
        root->VisitSubtree(false, [&](const GameObject& g) {
            if (g.tag == tag) found = const_cast<GameObject*>(&g);
            return !found;
        });
        if (found) break;
    }
    return found;
}

}  // namespace engine
