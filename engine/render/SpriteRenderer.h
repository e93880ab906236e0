#pragma once
// Draws a sprite at its object's transform, tinted by a colour, ordered by sorting layer, then
// sorting order. Enabled renderers sit in the sprite grid, which hears of their moves through the
// transform, so drawing looks only at what the camera sees.
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/SpriteNameTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public SpriteNameTarget {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& other);  // designer fields; the copy joins the grid when enabled
    ~SpriteRenderer() override;

    Color color;              // multiplies the sprite's pixels; alpha 0..1
    int sortingOrder = 0;     // within the sorting layer, higher draws on top

    // Mirrors about the pivot, which moves the drawn quad unless the pivot is its centre.
    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    void SetFlipX(bool on);
    void SetFlipY(bool on);

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    // By name from the main sprite source; an unknown name clears the sprite and logs once per call.
    bool SetSprite(std::string_view name);
    // Sprite keyframes of the animation module.
    void SetSpriteName(const std::string& name) override { SetSprite(std::string_view(name)); }

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string_view name);
    int sortingLayerValue() const { return sortingLayerValue_; }

    Rect bounds() const;  // world rectangle around the drawn quad; empty without a sprite
    // The world positions of the sprite's lower-left, lower-right, upper-right and upper-left texture
    // corners (after flipping); false without a sprite.
    bool WorldCorners(Vector2 out[4]) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class SpriteGrid;
    std::shared_ptr<const Sprite> sprite_;
    std::string sortingLayerName_ = "Default";
    int sortingLayerValue_ = 0;
    int gridSlot_ = -1;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
