/*
 * Draws a sprite, or a plain colour when there is none, into a screen rectangle: whole, turned or
 * partly filled. Render picks the way: one textured rectangle, its source and target trimmed by
 * the same share for a straight fill; two triangles turned about the pivot; or a fan of triangles
 * for a radial fill. The last two build their own vertices and texture coordinates from the
 * sprite's rectangle within its texture. Texture rows run downwards while screen y runs upwards,
 * so the vertical mappings flip between the two.
 */
#include "engine/ui/Image.h"

#include <SDL2/SDL_render.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

bool Image::SetSprite(std::string_view name) {
    // Assigned before the check, so a failed lookup drops the previous sprite too and the image
    // then draws as a plain colour.
    sprite_ = SpriteSource::Main().Find(name);
    if (!sprite_) Log::Warning("no sprite named \"" + std::string(name) + "\"");
    return sprite_ != nullptr;
}

void Image::Render(Renderer& r, const Rect& screen, float /*scale*/) {
    Texture* tex = sprite_ ? sprite_->texture.get() : nullptr;
    const Rect full = sprite_ ? sprite_->rect : Rect{};
    // A simple image counts as full whatever fillAmount says; a filled one at 1 takes the same
    // path as a simple one below.
    const float f = type == Type::Filled ? Mathf::Clamp01(fillAmount) : 1.0f;
    if (f <= 0) return;
    if (type == Type::Simple || f >= 1) {
        const float degrees = transform().rotation();
        // remainder folds the angle into -180..180, so 720 or 359.9999 degrees counts as unturned
        // and takes the cheaper plain draw.
        if (std::fabs(std::remainder(degrees, 360.0f)) > 1e-3f) RenderRotated(r, screen, degrees);
        else r.DrawImage(tex, full, screen, drawColor());
        return;
    }
    Rect src = full, dst = screen;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // Source and target shrink by the same share, so the picture is cut, not squeezed.
            // With a fill of 0.25 from the right, a target 200 wide at x 100 becomes 50 wide at x
            // 250.
            src.width = full.width * f;
            dst.width = screen.width * f;
            if (fillOrigin == 1) {
                src.x = full.xMax() - src.width;
                dst.x = screen.xMax() - dst.width;
            }
            break;
        case FillMethod::Vertical:
            // Texture rows run top down, screen y runs up.
            src.height = full.height * f;
            // Filling from the bottom needs the last texture rows: of 64 rows at 0.25, src.height
            // is 16 and src.y moves down by 48. Filling from the top keeps the first rows and
            // raises the target instead.
            dst.height = screen.height * f;
            if (fillOrigin == 1) dst.y = screen.yMax() - dst.height;
            else src.y = full.yMax() - src.height;
            break;
        case FillMethod::Radial360:
            RenderRadial(r, screen, f);
            return;
    }
    r.DrawImage(tex, src, dst, drawColor());
}

// The whole picture turned about the rectangle's pivot (the loading spinner turns this way).
void Image::RenderRotated(Renderer& r, const Rect& screen, float degrees) {
    Texture* tex = sprite_ ? sprite_->texture.get() : nullptr;
    const Rect src = sprite_ ? sprite_->rect : Rect{0, 0, 1, 1};
    // Vertices take texture coordinates as fractions of the whole texture, hence the division by
    // its size; without a texture the divisors are 1.
    const float tw = tex ? static_cast<float>(tex->width()) : 1, th = tex ? static_cast<float>(tex->height()) : 1;
    const RectTransform* rt = GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    const float px = screen.x + pivot.x * screen.width, py = screen.y + pivot.y * screen.height;
    const float a = degrees * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);  // anticlockwise, y up
    const Color c = drawColor();
    // Clamped first, because converting a float outside the range of Uint8 is undefined.
    const SDL_Color col{static_cast<Uint8>(Mathf::Clamp01(c.r) * 255), static_cast<Uint8>(Mathf::Clamp01(c.g) * 255),
                        static_cast<Uint8>(Mathf::Clamp01(c.b) * 255), static_cast<Uint8>(Mathf::Clamp01(c.a) * 255)};
    auto corner = [&](float fx, float fy) {  // fractions of the rectangle, y up
        const float dx = screen.x + fx * screen.width - px, dy = screen.y + fy * screen.height - py;
        const float u = (src.x + fx * src.width) / tw, v = (src.y + (1 - fy) * src.height) / th;
        return SDL_Vertex{{px + dx * cs - dy * sn, py + dx * sn + dy * cs}, col, {u, v}};
    };
    const std::vector<SDL_Vertex> verts{corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
    r.DrawTriangles(tex, verts, {0, 1, 2, 0, 2, 3});
}

// A fan from the centre; each direction meets the rectangle's edge where the square through the
// edge midpoints would, so the sweep covers the corners.
void Image::RenderRadial(Renderer& r, const Rect& screen, float amount) {
    constexpr int kSegments = 64;
    const float startAngles[4] = {-90, 0, 90, 180};  // degrees, counter-clockwise from +x
    // The table is in fillOrigin's order (bottom, right, top, left); the clamp keeps a stray
    // origin inside it.
    const float start = startAngles[std::clamp(fillOrigin, 0, 3)] * Mathf::Deg2Rad;
    // Angles grow anticlockwise, so a clockwise fill sweeps negatively: 0.25 from the top runs
    // from 90 to 0 degrees, the upper right quarter.
    const float sweep = amount * 2 * Mathf::PI * (fillClockwise ? -1.0f : 1.0f);
    const Color c = drawColor();
    const SDL_Color col{static_cast<Uint8>(Mathf::Clamp01(c.r) * 255), static_cast<Uint8>(Mathf::Clamp01(c.g) * 255),
                        static_cast<Uint8>(Mathf::Clamp01(c.b) * 255), static_cast<Uint8>(Mathf::Clamp01(c.a) * 255)};
    Texture* tex = sprite_ ? sprite_->texture.get() : nullptr;
    const Rect src = sprite_ ? sprite_->rect : Rect{0, 0, 1, 1};
    const float tw = tex ? static_cast<float>(tex->width()) : 1, th = tex ? static_cast<float>(tex->height()) : 1;
    auto vertex = [&](float nx, float ny) {  // nx, ny in -1..1
        const float u = (src.x + (nx + 1) * 0.5f * src.width) / tw;
        const float v = (src.y + (1 - ny) * 0.5f * src.height) / th;
        return SDL_Vertex{{screen.x + (nx + 1) * 0.5f * screen.width, screen.y + (ny + 1) * 0.5f * screen.height}, col, {u, v}};
    };
    std::vector<SDL_Vertex> verts{vertex(0, 0)};
    std::vector<int> idx;
    // Segments scale with the fill, 16 for 0.25; at least one, so the division by steps below
    // holds for tiny fills.
    const int steps = std::max(1, static_cast<int>(std::ceil(kSegments * amount)));
    for (int i = 0; i <= steps; ++i) {
        const float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        const float dx = std::cos(a), dy = std::sin(a);
        // Stretches the unit direction until its longer component is 1: at 45 degrees t is about
        // 1.414 and the point is the corner (1, 1). The longer component is at least about 0.707,
        // so this never divides by zero.
        const float t = 1 / std::max(std::fabs(dx), std::fabs(dy));
        verts.push_back(vertex(dx * t, dy * t));
        // Vertex 0 is the centre, so edge point i sits at index i + 1 and the triangle joins it to
        // the point before it.
        if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
    }
    r.DrawTriangles(tex, verts, idx);
}

}  // namespace engine::ui
