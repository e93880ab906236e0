#pragma once
// The desktop window and its drawing device. It owns SDL's video subsystem, reads the window's
// events each frame (F11 toggles fullscreen, closing asks the engine to quit, resizes update the
// Screen) and hands every event to `onEvent`, mouse positions converted to drawing pixels.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Inchworm";
    int width = 1280, height = 720;  // window points; pixels may be more on a high-DPI screen
    bool hidden = false;             // screenshots and tests draw without showing anything
    bool fullscreen = false;         // desktop fullscreen
    bool software = false;           // skip the accelerated renderer
    bool offscreen = false;          // no display needed (EGL), unless SDL_VIDEODRIVER says otherwise
};

// One hold on SDL's video subsystem, which stays initialised while any is held.
class VideoHold {
public:
    VideoHold() = default;
    ~VideoHold();
    VideoHold(VideoHold&& other) noexcept : held_(other.held_) { other.held_ = false; }
    VideoHold& operator=(VideoHold&& other) noexcept;
    VideoHold(const VideoHold&) = delete;
    VideoHold& operator=(const VideoHold&) = delete;
    bool held() const { return held_; }

private:
    friend class Window;
    explicit VideoHold(bool held) : held_(held) {}
    bool held_ = false;
};

class Window : public EngineSystem {
public:
    // Tries, in turn: an accelerated renderer, the software renderer on the window, and the
    // software renderer on a memory surface when no window can be made (no display at all).
    // Returns nullptr, with the reason in `error`, only when all three fail.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    // Why a visible window cannot be shown here (no display named and no video driver asked for,
    // or SDL fell back to a driver that shows nothing); empty when one can. Call before Open: SDL
    // would otherwise quietly draw offscreen. When there is a display and `keep` is given, the video
    // subsystem stays up in it, so that Open does not connect to the display a second time (on X11
    // the connection, its extensions and input methods cost tens of milliseconds).
    static std::string NoDisplayReason(VideoHold* keep = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void ReadInput() override { PollEvents(); }
    void PollEvents();
    void HandleEvent(const SDL_Event& event);   // what PollEvents does with each event
    std::function<void(const SDL_Event&)> onEvent;  // the input layer and the UI's text input

    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    void Present();  // shows the frame; without a display, also waits until its work is done
    // Waits until the device has done all the work given so far. A GL driver frees the textures
    // destroyed meanwhile only then, so a scene's new pages made after this never share memory
    // with the old ones. Nothing to wait for on the software renderer.
    void Retire();

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }  // nullptr when drawing to a memory surface
    const std::string& rendererName() const { return rendererName_; }
    bool accelerated() const { return accelerated_; }
    bool vsync() const { return vsync_; }  // presenting waits for the display
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

private:
    Window() = default;
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool accelerated_ = false;
    bool vsync_ = false;
    bool retireEachFrame_ = false;  // nothing shows the frames, so each present waits for its work
    bool fullscreen_ = false;
    bool videoInit_ = false;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    float pointScaleX_ = 1, pointScaleY_ = 1;  // drawing pixels per window point
};

}  // namespace engine
