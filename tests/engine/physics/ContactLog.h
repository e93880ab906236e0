#pragma once
// A component that writes the contacts its object is told about into a shared log, as
// "<kind> <this object> <other collider's object>".
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_test {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class ContactLog : public engine::Component {
public:
    std::function<void(engine::Collider2D*)> onEnter;  // runs after the entry is logged
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        Log().push_back("enter " + gameObject()->name + " " + other->gameObject()->name);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(engine::Collider2D* other) override {
        Log().push_back("exit " + gameObject()->name + " " + other->gameObject()->name);
    }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        Log().push_back("hit " + gameObject()->name + " " + c.gameObject()->name);
    }
};

// An object at (x, y) with a box collider, a contact log and, unless `type` is null, a body.
inline engine::GameObject* Box(const std::string& name, float x, float y, engine::Vector2 size, bool trigger,
                               const engine::RigidbodyType2D* type, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().SetPosition({x, y, 0});
    if (type) o->AddComponent<engine::Rigidbody2D>()->SetBodyType(*type);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    o->AddComponent<ContactLog>();
    return o;
}

// Runs frames of one fixed step each and returns what was logged meanwhile.
inline std::vector<std::string> Step(engine::Engine& e, int frames = 1) {
    Log().clear();
    for (int i = 0; i < frames; ++i) e.Frame(engine::Time::kFixedStep);
    return Log();
}

}  // namespace physics_test
