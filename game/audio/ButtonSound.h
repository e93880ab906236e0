#pragma once
// Sounds of interface buttons: a random tap for yes, the refusal clip for no; one-shot, volume 1.
#include "engine/core/Component.h"

class ButtonSound : public engine::Component {
public:
    static void PlayYes();
    static void PlayNo();
    void Play(bool yes);
};
