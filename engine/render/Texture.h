#pragma once
// An RGBA8 picture kept in memory and uploaded to the drawing device on first use, so sprites and
// text can be made before a window exists (or in headless runs, which never upload).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Pixels kept in another form (an atlas page packed as its cache stores it) until a device needs
// them, and then handed over in bands of whole rows, so that no full copy is ever made.
class TextureSource {
public:
    // rows * width * 4 bytes of straight-alpha RGBA starting at row `firstRow`; false stops.
    using Band = std::function<bool(int firstRow, int rows, const uint8_t* rgba)>;
    virtual ~TextureSource() = default;
    // Every row once, top to bottom; false when the pixels cannot be had or `band` said stop.
    virtual bool ReadRows(const Band& band) const = 0;
};

class Texture {
public:
    // rgba: width * height * 4 bytes, straight alpha, rows top to bottom; empty for a picture
    // known by its size alone, which never reaches a device.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    // Pixels read from `source` at each upload; they stay there, so no upload lets them go.
    Texture(int width, int height, std::unique_ptr<const TextureSource> source);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // The device copy for this renderer, made on the first call; nullptr if the device refuses,
    // if the pixels were let go after an upload to another renderer, or if the source failed
    // (which is not tried again).
    SDL_Texture* Get(SDL_Renderer* renderer);
    // A process that draws with one renderer for its whole life (the game's window) need not keep
    // a second copy of every picture once the device has it; off by default.
    static void SetFreePixelsAfterUpload(bool free);
    // Drops every device copy made for a renderer that is about to go.
    static void ReleaseAll(SDL_Renderer* renderer);
    // Forgets every device copy made for a renderer that is left to the process's end, without
    // asking the device to free them: nothing is drawn with them again.
    static void AbandonAll(SDL_Renderer* renderer);
    // A scene's pages need not share device memory with the pages of the scene before it. Between
    // BeginProbe and EndProbe, Get makes no device copy of a texture filled from a source (an atlas
    // page, whose pixels stay packed there), returns nullptr for every such texture and notes that
    // it was asked for; EndProbe then drops `renderer`'s copies of those nobody asked for. A frame
    // drawn once in between learns which pages it needs before it makes any new one. BeginProbe
    // is false, and starts none, when `renderer` has no such copy to drop; EndProbe is true when
    // it dropped one.
    static bool BeginProbe(SDL_Renderer* renderer);
    static bool EndProbe(SDL_Renderer* renderer);
    bool OnDevice() const { return device_ != nullptr; }

private:
    void Release();
    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<const TextureSource> source_;
    bool pixelsFreed_ = false;  // or the source failed
    SDL_Renderer* owner_ = nullptr;
    SDL_Texture* device_ = nullptr;
    bool asked_ = false;  // by Get during a probe
};

}  // namespace engine
