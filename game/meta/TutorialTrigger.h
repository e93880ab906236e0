#pragma once
// A designer zone of the tutorial: when `expectedObj` enters it, `onTrigger` runs, once unless
// `multiple`. Only that object's entry spends the zone: a bullet crossing it first does not.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class TutorialTrigger : public engine::Component {
public:
    // Designer-set.
    engine::Event<> onTrigger;
    bool multiple = false;
    engine::Ref<engine::GameObject> expectedObj;

    bool triggered() const { return triggered_; }
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    bool triggered_ = false;
};
