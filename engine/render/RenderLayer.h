#pragma once
// Something drawn over the world each frame, in the order the layers were added (the UI).
namespace engine {

class Renderer;

class RenderLayer {
public:
    virtual ~RenderLayer() = default;
    virtual void Render(Renderer& renderer) = 0;
};

}  // namespace engine
