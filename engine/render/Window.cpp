/*
 * Opens a window with a renderer, falling back from accelerated to software to a plain memory
 * surface, and passes SDL events on in drawing pixels. Open ends with UpdateSize, which records
 * the output size and the point-to-pixel scales that HandleEvent later applies to mouse positions.
 * The window owns its renderer, surface and one start of the video subsystem, and gives them back
 * in its destructor.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {

// SDL counts the starts of a subsystem, so each hold ends exactly one and video stays up while
// others remain.
VideoHold::~VideoHold() {
    if (held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

VideoHold& VideoHold::operator=(VideoHold&& other) noexcept {
    if (this != &other) {
        // The start held so far is given back before the other's is taken over, and `other` is
        // cleared so that only one of the two ends it.
        if (held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

// Returns an empty string when a display can be used. The cheap environment test comes first, then
// video is really started, since a set variable does not prove that a display answers.
std::string Window::NoDisplayReason(VideoHold* keep) {
    auto set = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    // Naming a driver skips both the variable test and the refusal of drivers that show nothing:
    // whoever asks for "offscreen" gets it.
    const bool askedForDriver = set("SDL_VIDEODRIVER");
    if (!askedForDriver && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no display (") + SDL_GetError() + ")";
    // From here each return ends the start made above, unless it is moved into `keep`, which
    // leaves video running for the caller.
    VideoHold video(true);
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!askedForDriver && (driver == "offscreen" || driver == "dummy"))
        return "no display (the video driver \"" + driver + "\" shows nothing)";
    if (keep) *keep = std::move(video);
    return "";
}

// `why` gathers the reason of each failed step, for the warning or for `error`. Returning nullptr
// still runs the Window destructor, which frees whatever was made so far.
std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    std::unique_ptr<Window> w(new Window());
    std::string why;
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // the environment still wins
    w->videoInit_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (w->videoInit_) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                      o.height, flags);
        if (w->window_) {
            w->fullscreen_ = o.fullscreen;
            if (!o.software) {
                // Hidden windows only make screenshots: waiting for the display would only slow them.
                const Uint32 sync = o.hidden ? 0 : SDL_RENDERER_PRESENTVSYNC;
                w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | sync);
                if (!w->renderer_) why = std::string("accelerated renderer: ") + SDL_GetError();
            }
            // Reached both when software was asked for and when the accelerated renderer failed.
            if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
            if (!w->renderer_) {
                why += std::string("; software renderer: ") + SDL_GetError();
                // A window nothing can draw in is closed, and the null `window_` tells later code
                // that frames go to the memory surface.
                SDL_DestroyWindow(w->window_);
                w->window_ = nullptr;
            }
        } else {
            why = std::string("window: ") + SDL_GetError();
        }
    } else {
        why = std::string("video: ") + SDL_GetError();
    }
    if (!w->renderer_) {
        w->surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (w->surface_) w->renderer_ = SDL_CreateSoftwareRenderer(w->surface_);
        if (!w->renderer_) {
            if (error) *error = why + "; memory surface: " + SDL_GetError();
            return nullptr;
        }
        Log::Warning("no window (" + why + "); drawing to a memory surface");
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_, &info);
    w->rendererName_ = info.name ? info.name : "";
    w->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // With no display to hand frames to (the offscreen driver, a hidden window), the GL driver
    // queues each presented frame's work without ever retiring it: about a megabyte a frame.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen = o.hidden || (driver && std::string_view(driver) == "offscreen");
    // Software renderers and the memory surface are left out, as Retire acts only on accelerated
    // ones.
    w->retireEachFrame_ = w->accelerated_ && w->window_ && unseen;
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    w->UpdateSize();
    return w;
}

Window::~Window() {
    if (renderer_) {
        // Textures may outlive the window. SDL_DestroyRenderer frees the renderer's textures
        // itself, so their copies must be dropped first or they would keep dangling pointers.
        Texture::ReleaseAll(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    // Freed after the renderer that draws into it; the video subsystem goes last, once nothing
    // made under it is left.
    if (surface_) SDL_FreeSurface(surface_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateSize() {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    pixelWidth_ = pw;
    pixelHeight_ = ph;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // On a high-density display an 800-point window may have 1600 pixels across, giving a
        // scale of 2. A zero size, which cannot be divided by, gives 1.
        pointScaleX_ = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
        pointScaleY_ = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1;
    }
    Screen::SetSize(pw, ph);
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Brings the sizes up to date at once, without waiting for the resize event.
    UpdateSize();
}

void Window::Present() {
    SDL_RenderPresent(renderer_);
    if (retireEachFrame_) Retire();
}

void Window::Retire() {
    if (!accelerated_) return;
    // Reading one pixel waits for the queued work to finish, which lets the driver free it.
    Uint32 px = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &px, sizeof px);
}

void Window::PollEvents() {
    if (!videoInit_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void Window::HandleEvent(const SDL_Event& in) {
    // Works on a copy, as sizes and positions are rewritten before the listener sees them.
    SDL_Event e = in;
    switch (e.type) {
        case SDL_QUIT:
            if (Engine::HasCurrent()) Engine::Current().quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // Must run first: it sets the pixel sizes that replace the event's own, which SDL
                // gives in window points.
                UpdateSize();
                e.window.data1 = pixelWidth_;  // listeners work in drawing pixels
                e.window.data2 = pixelHeight_;
            }
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored, or holding the key would flip the mode back and forth.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            break;
        case SDL_MOUSEMOTION:
            // The cast drops the fraction: at a scale of 1.5, x 101 becomes 151.
            e.motion.x = static_cast<Sint32>(static_cast<float>(e.motion.x) * pointScaleX_);
            e.motion.y = static_cast<Sint32>(static_cast<float>(e.motion.y) * pointScaleY_);
            e.motion.xrel = static_cast<Sint32>(static_cast<float>(e.motion.xrel) * pointScaleX_);
            e.motion.yrel = static_cast<Sint32>(static_cast<float>(e.motion.yrel) * pointScaleY_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.x = static_cast<Sint32>(static_cast<float>(e.button.x) * pointScaleX_);
            e.button.y = static_cast<Sint32>(static_cast<float>(e.button.y) * pointScaleY_);
            break;
        default:
            break;
    }
    // Called last, for every type of event, including those handled above.
    if (onEvent) onEvent(e);
}

}  // namespace engine
