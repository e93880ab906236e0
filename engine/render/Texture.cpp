/*
 * Makes at most one device copy per texture, on demand, from pixels in memory or from a source
 * read in bands. Every texture lists itself in Live() from construction to destruction, which lets
 * the static calls drop, forget or probe the copies of one renderer. `device_` and `owner_` are
 * set and cleared together outside Get, so a cached copy is returned only to the renderer that
 * made it.
 */
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Never destroyed: textures held by process-wide sprite sets go at exit, after any static here.
std::vector<Texture*>& Live() {
    static auto* live = new std::vector<Texture*>;
    return *live;
}

bool g_freeAfterUpload = false;
bool g_probing = false;

}  // namespace

// `pixelsFreed_` is declared after `pixels_`, so it tests the moved-in data: a texture given no
// bytes starts out as freed and Get returns nullptr for it.
Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)), pixelsFreed_(pixels_.empty()) {
    assert(width_ >= 0 && height_ >= 0 &&
           (pixels_.empty() || pixels_.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) &&
           "texture pixels must be width * height * 4 bytes, or none for a run that never draws");
    Live().push_back(this);
}

Texture::Texture(int width, int height, std::unique_ptr<const TextureSource> source)
    : width_(width), height_(height), source_(std::move(source)), pixelsFreed_(!source_) {
    assert(width_ >= 0 && height_ >= 0 && "texture sizes cannot be negative");
    Live().push_back(this);
}

Texture::~Texture() {
    Release();
    std::erase(Live(), this);
}

void Texture::Release() {
    if (device_) SDL_DestroyTexture(device_);
    device_ = nullptr;
    owner_ = nullptr;
}

SDL_Texture* Texture::Get(SDL_Renderer* renderer) {
    // Tested before the cached copy, so that a page already on the device is also noted as asked
    // for and survives EndProbe.
    if (g_probing && source_) {
        asked_ = true;
        return nullptr;
    }
    if (owner_ == renderer && device_) return device_;
    // A copy made for another renderer is dropped here, even if no new one can be made below.
    Release();
    if (!renderer || width_ == 0 || height_ == 0 || pixelsFreed_) return nullptr;
    device_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!device_) return nullptr;
    if (source_) {
        const bool filled = source_->ReadRows([&](int firstRow, int rows, const uint8_t* rgba) {
            const SDL_Rect band{0, firstRow, width_, rows};
            // Each band lands at its own first row; a failed upload returns false, which stops the
            // reading.
            return SDL_UpdateTexture(device_, &band, rgba, width_ * 4) == 0;
        });
        if (!filled) {
            Log::Error("a " + std::to_string(width_) + "x" + std::to_string(height_) +
                       " texture could not be filled: it is not drawn");
            // A partly filled copy is never kept, and `pixelsFreed_` makes later calls return
            // early instead of reading the source again.
            SDL_DestroyTexture(device_);
            device_ = nullptr;
            pixelsFreed_ = true;
            return nullptr;
        }
    } else {
        SDL_UpdateTexture(device_, nullptr, pixels_.data(), width_ * 4);
    }
    SDL_SetTextureBlendMode(device_, SDL_BLENDMODE_BLEND);
    owner_ = renderer;
    if (g_freeAfterUpload && !source_) {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<uint8_t>().swap(pixels_);
        pixelsFreed_ = true;
    }
    return device_;
}

void Texture::SetFreePixelsAfterUpload(bool free) { g_freeAfterUpload = free; }

void Texture::ReleaseAll(SDL_Renderer* renderer) {
    for (Texture* t : Live())
        if (t->owner_ == renderer) t->Release();
}

void Texture::AbandonAll(SDL_Renderer* renderer) {
    for (Texture* t : Live()) {
        if (t->owner_ != renderer) continue;
        // With `device_` null, the destructor's Release has nothing left to destroy.
        t->device_ = nullptr;
        t->owner_ = nullptr;
    }
}

bool Texture::BeginProbe(SDL_Renderer* renderer) {
    // Without a source-filled copy on this renderer there is nothing to drop, so Get goes on
    // working as usual.
    g_probing = std::any_of(Live().begin(), Live().end(),
                            [&](const Texture* t) { return t->source_ && t->device_ && t->owner_ == renderer; });
    for (Texture* t : Live()) t->asked_ = false;
    return g_probing;
}

bool Texture::EndProbe(SDL_Renderer* renderer) {
    g_probing = false;
    bool dropped = false;
    for (Texture* t : Live()) {
        // Textures made from plain pixels are passed over: Get does not note requests for them.
        if (t->source_ && t->device_ && t->owner_ == renderer && !t->asked_) {
            t->Release();
            dropped = true;
        }
        t->asked_ = false;
    }
    return dropped;
}

}  // namespace engine
