// Component::GetComponent<T> is defined in engine/core/Engine.h; two obstacle sources use it
// without that header and rely on another object file emitting the instantiation, which an
// optimised build inlines away. Emitting them here lets Release builds of the tools link.
#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

template engine::SpriteRenderer* engine::Component::GetComponent<engine::SpriteRenderer>() const;
template engine::Armature* engine::Component::GetComponent<engine::Armature>() const;
