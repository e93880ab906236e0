#pragma once
// An RGBA8 picture kept in memory and uploaded to the drawing device on first use, so sprites and
// text can be made before a window exists (or in headless runs, which never upload).
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture {
public:
    // rgba: width * height * 4 bytes, straight alpha, rows top to bottom; empty for a picture
    // known by its size alone, which never reaches a device.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // The device copy for this renderer, made on the first call; nullptr if the device refuses,
    // or if the pixels were let go after an upload to another renderer.
    SDL_Texture* Get(SDL_Renderer* renderer);
    // A process that draws with one renderer for its whole life (the game's window) need not keep
    // a second copy of every picture once the device has it; off by default.
    static void SetFreePixelsAfterUpload(bool free);
    // Drops every device copy made for a renderer that is about to go.
    static void ReleaseAll(SDL_Renderer* renderer);

private:
    void Release();
    int width_, height_;
    std::vector<uint8_t> pixels_;
    bool pixelsFreed_ = false;
    SDL_Renderer* owner_ = nullptr;
    SDL_Texture* device_ = nullptr;
};

}  // namespace engine
