/*
 * Turns a sprite's pixel size, pivot and flips into world corners, and tells the sprite grid when
 * that shape may have changed. Enabling a renderer files it in the grid, which sets `gridSlot_`;
 * while that is 0 or more, a new sprite or flip marks the entry dirty, and the grid calls back
 * into bounds() and WorldCorners() when it next refreshes. Sorting fields need no mark, since a
 * query reads them as it sorts.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteGrid.h"
#include "engine/render/SpriteSource.h"

namespace engine {

// `gridSlot_` stays -1 in the copy: the slot belongs to the source, and a copied one would make
// this object's destructor remove the source's entry.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& o)
    : SpriteNameTarget(o),
      color(o.color),
      sortingOrder(o.sortingOrder),
      sprite_(o.sprite_),
      sortingLayerName_(o.sortingLayerName_),
      sortingLayerValue_(o.sortingLayerValue_),
      flipX_(o.flipX_),
      flipY_(o.flipY_) {}

SpriteRenderer::~SpriteRenderer() {
    if (gridSlot_ >= 0) SpriteGrid::Instance().Remove(this);
}

void SpriteRenderer::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // A frame of the same size and pivot (an animation's next one) covers the same rectangle.
    const bool sameQuad = sprite_ && sprite && sprite_->rect.width == sprite->rect.width &&
                          sprite_->rect.height == sprite->rect.height && sprite_->pivot.x == sprite->pivot.x &&
                          sprite_->pivot.y == sprite->pivot.y && sprite_->pixelsPerUnit == sprite->pixelsPerUnit;
    sprite_ = std::move(sprite);
    // `sameQuad` had to be worked out before the move replaced the old sprite. A null on either
    // side makes it false, so gaining or losing a sprite re-files the renderer.
    if (gridSlot_ >= 0 && !sameQuad) SpriteGrid::Instance().MarkDirty(this);
}

void SpriteRenderer::SetFlipX(bool on) {
    if (on == flipX_) return;
    flipX_ = on;
    if (gridSlot_ >= 0) SpriteGrid::Instance().MarkDirty(this);
}

void SpriteRenderer::SetFlipY(bool on) {
    if (on == flipY_) return;
    flipY_ = on;
    if (gridSlot_ >= 0) SpriteGrid::Instance().MarkDirty(this);
}

bool SpriteRenderer::SetSprite(std::string_view name) {
    auto s = SpriteSource::Main().Find(name);
    if (!s) Log::Warning("no sprite named \"" + std::string(name) + "\"");
    SetSprite(std::move(s));
    return sprite_ != nullptr;
}

void SpriteRenderer::SetSortingLayerName(std::string_view name) {
    sortingLayerName_ = std::string(name);
    sortingLayerValue_ = SortingLayer::ValueOf(name);
}

bool SpriteRenderer::WorldCorners(Vector2 out[4]) const {
    if (!sprite_ || sprite_->pixelsPerUnit <= 0) return false;
    const float u = sprite_->pixelsPerUnit;
    // Pixels to units, with the pivot at the origin: a 32x16 sprite with pivot (8, 0) at 16 pixels
    // per unit spans x -0.5..1.5 and y 0..1.
    float x0 = -sprite_->pivot.x / u, y0 = -sprite_->pivot.y / u;
    float x1 = x0 + sprite_->rect.width / u, y1 = y0 + sprite_->rect.height / u;
    // That span becomes 0.5..-1.5. x0 may now exceed x1, which keeps each output tied to its
    // texture corner.
    if (flipX_) x0 = -x0, x1 = -x1;  // mirrored about the pivot
    if (flipY_) y0 = -y0, y1 = -y1;
    const Transform& t = transform();
    out[0] = t.TransformPoint({x0, y0});
    out[1] = t.TransformPoint({x1, y0});
    out[2] = t.TransformPoint({x1, y1});
    out[3] = t.TransformPoint({x0, y1});
    return true;
}

Rect SpriteRenderer::bounds() const {
    Vector2 c[4];
    if (!WorldCorners(c)) return {};
    // Flips and rotation can put any corner at an extreme, so all four are compared.
    float lx = c[0].x, hx = c[0].x, ly = c[0].y, hy = c[0].y;
    for (const Vector2& p : c) {
        lx = std::min(lx, p.x);
        hx = std::max(hx, p.x);
        ly = std::min(ly, p.y);
        hy = std::max(hy, p.y);
    }
    return Rect::MinMax(lx, ly, hx, hy);
}

void SpriteRenderer::OnEnable() { SpriteGrid::Instance().Add(this); }
void SpriteRenderer::OnDisable() { SpriteGrid::Instance().Remove(this); }

}  // namespace engine
