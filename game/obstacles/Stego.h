#pragma once
// A friendly stegosaurus prop: Bang() plays its "bang" state with a sound and, when `deleteall`
// is set, erases every saved entry of the preference store (a designer's reset; false in every
// shipped template).
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Stego : public engine::Component {
public:
    Stego() = default;
    Stego(const Stego& other) : engine::Component(other), anim(other.anim), sound(other.sound), deleteall(other.deleteall) {}

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AudioSource> sound;
    bool deleteall = false;

    void Bang();
};
