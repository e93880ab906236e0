#pragma once
// Small building blocks shared by the hazard templates.
#include <memory>
#include <string>

#include "engine/anim/AnimationSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"

namespace game::scenes {

// An armature (armature true) or animator file from <assets>/anim. One that does not load leaves
// the piece standing still, with one log line.
std::shared_ptr<const engine::AnimationSet> LoadAnim(const std::string& file, bool armature);

// A child named name at local position at, showing sprite at sorting order order.
engine::SpriteRenderer* Picture(engine::GameObject& parent, const char* name, const char* sprite, int order,
                                engine::Vector2 at = {});

}  // namespace game::scenes
