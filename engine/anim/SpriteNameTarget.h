#pragma once
// What a sprite track drives: a component on the target object that shows a sprite by name
// (the renderer's sprite component implements it).
#include <string>

#include "engine/core/Component.h"

namespace engine {

class SpriteNameTarget : public Component {
public:
    virtual void SetSpriteName(const std::string& sprite) = 0;
};

}  // namespace engine
