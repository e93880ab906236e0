#pragma once
// The finish flag: waits, and when a worm's collider touches its trigger raises itself and the
// finish events. Without multifinish only the first arrival counts. Its armature holds, in order,
// the waiting, the raising and the raised animation.
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class Worm;

class Flag : public engine::Component {
public:
    // Designer-set.
    engine::Event<> onFinish;
    engine::Event<Worm*> onFinish2;  // the worm that arrived
    bool multifinish = false;         // every arrival counts (two worms racing)

    bool finished = false;

    // A worm's pose colliders change at every tap, and each change is an exit and an enter: with
    // multifinish each worm still reports once, at its first arrival.
    bool HasReported(const Worm* worm) const;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    void OnLoopComplete(const engine::AnimationEvent& e);
    engine::Ref<engine::Armature> anim;
    std::vector<engine::Ref<Worm>> reported;
};
