#pragma once
// The named sprites the game draws, and the textures they are cut from. An atlas adapter fills it
// (AtlasSprites); tests may add their own pictures.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class SpriteSource {
public:
    static SpriteSource& Main();  // the process-wide set the game's sprite names resolve in

    std::shared_ptr<Texture> AddTexture(int width, int height, std::vector<uint8_t> rgba);
    std::shared_ptr<Texture> AddTexture(int width, int height, std::unique_ptr<const TextureSource> pixels);
    // Adds (or replaces) the sprite under its name; earlier holders keep the old one.
    std::shared_ptr<const Sprite> Add(Sprite sprite);
    std::shared_ptr<const Sprite> Find(std::string_view name) const;  // nullptr when absent
    size_t size() const { return sprites_.size(); }
    void Clear();

private:
    std::vector<std::shared_ptr<Texture>> textures_;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
};

}  // namespace engine
