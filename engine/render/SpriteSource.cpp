/*
 * Keeps sprites by name and shares ownership of them and of their textures with whoever asked for
 * them.
 */
#include "engine/render/SpriteSource.h"

namespace engine {

SpriteSource& SpriteSource::Main() {
    static SpriteSource source;
    return source;
}

std::shared_ptr<Texture> SpriteSource::AddTexture(int width, int height, std::vector<uint8_t> rgba) {
    textures_.push_back(std::make_shared<Texture>(width, height, std::move(rgba)));
    return textures_.back();
}

std::shared_ptr<Texture> SpriteSource::AddTexture(int width, int height, std::unique_ptr<const TextureSource> pixels) {
    textures_.push_back(std::make_shared<Texture>(width, height, std::move(pixels)));
    return textures_.back();
}

std::shared_ptr<const Sprite> SpriteSource::Add(Sprite sprite) {
    auto s = std::make_shared<const Sprite>(std::move(sprite));
    // The name is read from `s`, as `sprite` has been moved from.
    sprites_[s->name] = s;
    return s;
}

std::shared_ptr<const Sprite> SpriteSource::Find(std::string_view name) const {
    // The map's transparent comparison looks the view up without building a string.
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

void SpriteSource::Clear() {
    // Only this set's references go; sprites and textures held elsewhere live on.
    sprites_.clear();
    textures_.clear();
}

}  // namespace engine
