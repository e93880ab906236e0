#pragma once
// Draws a frame: the background colour of the main camera, the sprites it sees in drawing order
// (consecutive sprites of one texture go in one device call), then the layers over the world (the
// UI), then presents. Screen positions here are pixels from the lower-left corner (y up).
#include <string>
#include <vector>

#include <SDL2/SDL_render.h>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {

class SpriteRenderer;

class Renderer : public EngineSystem {
public:
    explicit Renderer(Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Render, then present. The first frame of each scene is rendered once before, making no atlas
    // page, to drop the pages it does not draw (the map's once a level is loaded) before it makes
    // its own, so that two scenes' pages never hold device memory at once.
    void Draw() override;
    void Render();         // the current state into the back buffer
    // Renders the current state and writes it as a PNG; false (and one log line) on failure.
    bool SaveScreenshot(const std::string& path);

    void AddLayer(RenderLayer* layer) { layers_.push_back(layer); }
    void RemoveLayer(RenderLayer* layer) { std::erase(layers_, layer); }

    struct Stats {
        int spritesDrawn = 0;  // sprites submitted in the last frame
        int drawCalls = 0;     // device calls they took
    };
    const Stats& stats() const { return stats_; }

    // Helpers for the layers, screen pixels (y up).
    SDL_Renderer* sdl() const { return window_.renderer(); }
    int width() const { return window_.pixelWidth(); }
    int height() const { return window_.pixelHeight(); }
    // src: pixels in the texture (top-left origin); a null texture fills with the colour.
    void DrawImage(Texture* texture, const Rect& src, const Rect& dst, Color color);
    // Triangles with positions in screen pixels (y up) and texture coordinates 0..1.
    void DrawTriangles(Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
    void PushClip(const Rect& screen);  // intersects with the present clip
    void PopClip();

private:
    void DrawWorld();
    void Flush(Texture* texture);

    Window& window_;
    std::vector<RenderLayer*> layers_;
    std::vector<SpriteRenderer*> visible_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Rect> clips_;
    Stats stats_;
    uint64_t sceneLoadsSeen_ = 0;
};

}  // namespace engine
