/*
 * Builds a frame by clearing to the camera's background, collecting visible sprites as quads in a
 * shared vertex and index buffer, and flushing that buffer to the device when the texture changes.
 * The layers then draw on top through DrawImage, DrawTriangles and the clip stack. Positions
 * arrive with y up and are flipped here, because SDL's y runs down.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/atlas/PngFile.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteGrid.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

}  // namespace

Renderer::Renderer(Window& window) : window_(window) {}

Renderer::~Renderer() = default;

void Renderer::Draw() {
    const uint64_t loads = Engine::HasCurrent() ? Engine::Current().sceneLoads() : 0;
    if (loads != sceneLoadsSeen_) {
        sceneLoadsSeen_ = loads;
        // The probe's frame is not presented; the Render() after this block draws the one that is
        // shown.
        if (Texture::BeginProbe(sdl())) {
            Render();
            if (Texture::EndProbe(sdl())) window_.Retire();
        }
    }
    Render();
    window_.Present();
}

void Renderer::Render() {
    stats_ = {};
    // Clips are dropped here, so a layer that left one pushed cannot cut off the next frame.
    clips_.clear();
    SDL_RenderSetClipRect(sdl(), nullptr);
    DrawWorld();
    for (RenderLayer* l : layers_) l->Render(*this);
    SDL_RenderSetClipRect(sdl(), nullptr);
}

void Renderer::DrawWorld() {
    Camera* cam = Camera::main();
    const Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    SDL_SetRenderDrawColor(sdl(), Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(sdl());
    if (!cam) return;
    const Rect view = cam->ViewRect();
    SpriteGrid::Instance().Query(view, visible_);
    const float h = static_cast<float>(height());
    const float k = h / view.height;  // pixels per world unit
    Texture* batch = nullptr;
    for (SpriteRenderer* r : visible_) {
        const Sprite& s = *r->sprite();
        Vector2 c[4];
        if (!r->WorldCorners(c) || !s.texture) continue;
        Texture* t = s.texture.get();
        if (t != batch) {
            // The buffered quads belong to the previous texture and must go out first, which also
            // keeps the drawing order. For the first sprite the buffer is empty and this does
            // nothing.
            Flush(batch);
            batch = t;
        }
        const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
        const float u0 = s.rect.x / tw, u1 = (s.rect.x + s.rect.width) / tw;
        // Texture rows run downwards, so the sprite's lower edge has the larger v: a rect at y 10,
        // 20 high, in a 100-pixel texture gives v0 0.3 and v1 0.1.
        const float v0 = (s.rect.y + s.rect.height) / th, v1 = s.rect.y / th;  // bottom, top rows
        const SDL_Color col = ToSdl(r->color);
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        // Indices count from the start of the whole batch: the second quad has base 4 and the
        // triangles 4 5 6 and 4 6 7.
        const int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < 4; ++i)
            vertices_.push_back({{(c[i].x - view.x) * k, h - (c[i].y - view.y) * k}, col, {uv[i][0], uv[i][1]}});
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        ++stats_.spritesDrawn;
    }
    Flush(batch);
}

void Renderer::Flush(Texture* texture) {
    if (vertices_.empty()) return;
    SDL_Texture* t = texture ? texture->Get(sdl()) : nullptr;
    if (!texture || t) {  // a texture the device refused draws nothing rather than white quads
        SDL_RenderGeometry(sdl(), t, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++stats_.drawCalls;
    }
    // Emptied even when nothing was drawn, or these quads would be drawn with the next texture.
    vertices_.clear();
    indices_.clear();
}

void Renderer::DrawImage(Texture* texture, const Rect& src, const Rect& dst, Color color) {
    const float h = static_cast<float>(height());
    // SDL wants the top edge: on a 1080-pixel screen a rectangle at y 100, 50 high, starts at 930.
    const SDL_FRect d{dst.x, h - dst.yMax(), dst.width, dst.height};
    if (!texture) {
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(sdl(), c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(sdl(), &d);
        ++stats_.drawCalls;
        return;
    }
    SDL_Texture* t = texture->Get(sdl());
    if (!t) return;
    const SDL_Color c = ToSdl(color);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                     static_cast<int>(src.height)};
    SDL_RenderCopyF(sdl(), t, &s, &d);
    // The tint stays on the texture until changed, so it is reset for whoever copies this texture
    // next.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    ++stats_.drawCalls;
}

void Renderer::DrawTriangles(Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    if (vertices.empty()) return;
    const float h = static_cast<float>(height());
    // Copied because the flip below changes the positions and the caller's list is const. Flush()
    // leaves both buffers empty again for the next batch.
    vertices_.assign(vertices.begin(), vertices.end());
    for (SDL_Vertex& v : vertices_) v.position.y = h - v.position.y;
    indices_.assign(indices.begin(), indices.end());
    Flush(texture);
}

void Renderer::PushClip(const Rect& screen) {
    // Each entry is already cut down by those beneath it, so the top one alone is the clip in
    // force.
    Rect r = clips_.empty() ? screen : clips_.back().Intersect(screen);
    clips_.push_back(r);
    const int h = height();
    // SDL measures from the top: at height 1080 an upper edge of 899.5 rounds up to 900 and gives
    // y 180.
    const SDL_Rect c{static_cast<int>(std::floor(r.x)), h - static_cast<int>(std::ceil(r.yMax())),
                     static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_RenderSetClipRect(sdl(), &c);
}

void Renderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl(), nullptr);
        return;
    }
    // The outer clip is taken off and pushed again to set it on the device. It already lies within
    // the entry below, so intersecting once more leaves the same area.
    const Rect r = clips_.back();
    clips_.pop_back();
    PushClip(r);
}

bool Renderer::SaveScreenshot(const std::string& path) {
    // Drawn afresh because the back buffer's contents cannot be relied on after a present; the
    // pixels are read before the next one.
    Render();
    AtlasPage shot{width(), height(), {}, nullptr};
    shot.rgba.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
    if (SDL_RenderReadPixels(sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, shot.rgba.data(), shot.width * 4) != 0) {
        Log::Error(std::string("screenshot: reading the frame failed: ") + SDL_GetError());
        return false;
    }
    if (!png::Write(path, shot)) {
        Log::Error("screenshot: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
