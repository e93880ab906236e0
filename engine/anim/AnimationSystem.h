#pragma once
// The animation phase of one engine: advances every active armature and animator, in creation
// order, by the frame's scaled time. Installed by the first animated component made on an engine
// and removed with that engine.
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AnimatedComponent;

class AnimationSystem : public EngineSystem {
public:
    // The engine's system, installed on first use.
    static AnimationSystem& Of(Engine& engine);

    void Animate(float dt) override;
    size_t count() const { return live_; }  // animated components alive on this engine

    ~AnimationSystem() override;

private:
    friend class AnimatedComponent;
    friend class AnimationSystemOwner;
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    size_t Add(AnimatedComponent* c);
    void Remove(size_t slot);
    void Compact();

    Engine& engine_;
    std::vector<AnimatedComponent*> list_;  // creation order, holes where components went
    size_t live_ = 0;
    int iterating_ = 0;
};

}  // namespace engine
