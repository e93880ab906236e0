#pragma once
// Base of the components the animation phase advances (armatures and animators). Each joins its
// engine's AnimationSystem when constructed, so the phase advances them in creation order.
#include <cstddef>

#include "engine/core/Component.h"

namespace engine {

class AnimationSystem;

class AnimatedComponent : public Component {
public:
    AnimatedComponent();
    AnimatedComponent(const AnimatedComponent& other);
    ~AnimatedComponent() override;

protected:
    // One animation step of dt seconds (scaled game time); called only while active and busy.
    virtual void Advance(float dt) = 0;
    bool busy_ = false;  // something to do next frame: a running clip or an event waiting

private:
    friend class AnimationSystem;
    void Join();
    Ref<Component> system_;  // the system's owner; absent once its engine is gone
    size_t slot_ = 0;
};

}  // namespace engine
