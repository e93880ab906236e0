#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <memory>

#include "engine/anim/AnimatedComponent.h"

namespace engine {

// Owns an engine's AnimationSystem from a hidden template object. Templates go only when the engine
// does, so the system stays installed exactly as long as its engine, and the engine's list of
// systems never changes while a phase walks it.
class AnimationSystemOwner : public Component {
public:
    AnimationSystemOwner() = default;
    AnimationSystemOwner(const AnimationSystemOwner&) = delete;
    ~AnimationSystemOwner() override {
        if (system) system->engine_.RemoveSystem(system.get());
    }
    void Install(Engine& engine) {
        system.reset(new AnimationSystem(engine));
        engine.AddSystem(system.get());
    }
    std::unique_ptr<AnimationSystem> system;
};

namespace {

struct Installed {
    Engine* engine;
    Ref<AnimationSystemOwner> owner;
};

std::vector<Installed>& Registry() {
    static std::vector<Installed> registry;
    return registry;
}

AnimationSystemOwner* OwnerOf(Engine& engine) {
    auto& reg = Registry();
    std::erase_if(reg, [](const Installed& i) { return !i.owner; });
    for (auto& i : reg)
        if (i.engine == &engine) return i.owner.get();
    GameObject* holder = engine.CreateTemplate("AnimationSystem");
    auto* owner = holder->AddComponent<AnimationSystemOwner>();
    owner->Install(engine);
    reg.push_back({&engine, Ref<AnimationSystemOwner>(owner)});
    return owner;
}

}  // namespace

AnimationSystem& AnimationSystem::Of(Engine& engine) { return *OwnerOf(engine)->system; }

AnimationSystem::~AnimationSystem() = default;

size_t AnimationSystem::Add(AnimatedComponent* c) {
    ++live_;
    list_.push_back(c);
    return list_.size() - 1;
}

void AnimationSystem::Remove(size_t slot) {
    list_[slot] = nullptr;
    --live_;
}

void AnimationSystem::Compact() {
    if (iterating_ || list_.size() < 64 || live_ * 2 > list_.size()) return;
    size_t w = 0;
    for (AnimatedComponent* c : list_)
        if (c) {
            c->slot_ = w;
            list_[w++] = c;
        }
    list_.resize(w);
}

void AnimationSystem::Animate(float dt) {
    ++iterating_;
    // Components made during the walk join the end and first advance next frame.
    const size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        AnimatedComponent* c = list_[i];
        if (c && c->busy_ && c->isActiveAndEnabled()) c->Advance(dt);
    }
    --iterating_;
    Compact();
}

// ---- AnimatedComponent ---------------------------------------------------------------------

AnimatedComponent::AnimatedComponent() { Join(); }

AnimatedComponent::AnimatedComponent(const AnimatedComponent& other) : Component(other) { Join(); }

void AnimatedComponent::Join() {
    if (!Engine::HasCurrent()) return;
    // A weak reference to the owner: a component torn down after its engine's system (in the same
    // teardown) finds it gone instead of dangling.
    AnimationSystemOwner* owner = OwnerOf(Engine::Current());
    slot_ = owner->system->Add(this);
    system_ = Ref<Component>(owner);
}

AnimatedComponent::~AnimatedComponent() {
    if (auto* owner = static_cast<AnimationSystemOwner*>(system_.get()))
        if (owner->system) owner->system->Remove(slot_);
}

}  // namespace engine
