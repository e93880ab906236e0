#pragma once
// A sprite stretched over its rectangle, or a plain colour without one. Filled images show only
// `fillAmount` of the picture: cut horizontally, vertically or by a sweep around the centre.
#include <memory>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;       // 0..1
    bool fillClockwise = true;  // radial only

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> s) { sprite_ = std::move(s); }
    bool SetSprite(std::string_view name);  // from the main sprite source; false (cleared) when absent

    void Render(Renderer& renderer, const Rect& screen, float scale) override;

private:
    void RenderRadial(Renderer& renderer, const Rect& screen, float amount);
    void RenderRotated(Renderer& renderer, const Rect& screen, float degrees);
    std::shared_ptr<const Sprite> sprite_;
};

}  // namespace engine::ui
