/*
 * Turns an atlas into sprites in two passes: the pages become textures, kept in page order, then
 * each region becomes a sprite that shares the texture at its page index. Pages still packed are
 * wrapped in a source that unpacks rows when asked; the others hand over their pixels.
 */
#include "engine/render/AtlasSprites.h"

#include "engine/core/Log.h"

namespace engine {

int AtlasSprites::Load(const Atlas& atlas, SpriteSource& source) { return Load(Atlas(atlas), source); }

namespace {

// A packed page, unpacked band by band straight into the device's texture at each upload.
class PackedPage : public TextureSource {
public:
    explicit PackedPage(AtlasPage page) : page_(std::move(page)) {}
    bool ReadRows(const Band& band) const override { return page_.ReadRows(band); }

private:
    AtlasPage page_;
};

}  // namespace

int AtlasSprites::Load(Atlas&& atlas, SpriteSource& source) {
    std::vector<std::shared_ptr<Texture>> pages;
    for (AtlasPage& p : std::move(atlas).TakePages()) {
        if (p.rgba.empty() && p.packed) {
            // Copied out first: the order in which arguments are evaluated is unspecified, and one
            // of them moves from p.
            const int w = p.width, h = p.height;
            pages.push_back(source.AddTexture(w, h, std::make_unique<PackedPage>(std::move(p))));
        } else {
            pages.push_back(source.AddTexture(p.width, p.height, std::move(p.rgba)));
        }
    }
    int added = 0;
    for (const auto& [name, r] : atlas.Regions()) {
        if (r.page < 0 || r.page >= static_cast<int>(pages.size())) {
            Log::Warning("atlas region \"" + name + "\" names a missing page");
            continue;
        }
        Sprite s;
        s.name = name;
        s.texture = pages[static_cast<size_t>(r.page)];
        s.rect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
        // The region's pivot is a fraction of its size, the sprite's is in pixels: 0.5 of a
        // 64-pixel width gives 32.
        s.pivot = {r.pivotX * static_cast<float>(r.w), r.pivotY * static_cast<float>(r.h)};
        s.pixelsPerUnit = r.pixelsPerUnit > 0 ? r.pixelsPerUnit : 100;
        source.Add(std::move(s));
        ++added;
    }
    return added;
}

}  // namespace engine
