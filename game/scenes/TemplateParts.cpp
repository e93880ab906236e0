/*
 * Supplies two helpers for scenes and templates: one loads an animation file from the assets
 * folder, the other hangs a sprite under a parent object.
 */
#include "game/scenes/TemplateParts.h"

#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Log.h"
#include "game/scenes/SceneAssets.h"

namespace game::scenes {

std::shared_ptr<const engine::AnimationSet> LoadAnim(const std::string& file, bool armature) {
    const std::string path = (AssetsFolder() / "anim" / file).string();
    // Only an AnimationFileError is turned into a log line and a null result; callers here pass
    // that null straight to SetData, so one bad file does not stop a build.
    try {
        return armature ? engine::AnimationLibrary::LoadArmature(path) : engine::AnimationLibrary::LoadAnimator(path);
    } catch (const engine::AnimationFileError& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

engine::SpriteRenderer* Picture(engine::GameObject& parent, const char* name, const char* sprite, int order,
                                engine::Vector2 at) {
    engine::GameObject* o = engine::GameObject::Create(name, &parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    return r;
}

}  // namespace game::scenes
