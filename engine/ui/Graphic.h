#pragma once
// Base of everything the UI draws (images, text). The drawn colour is `color` times `tint`; the
// tint belongs to the widget that owns the graphic (a button's pressed look), the colour to the
// designer and the game.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {
class Renderer;
}

namespace engine::ui {

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    Color tint{1, 1, 1, 1};
    bool raycastTarget = true;  // takes part in hit testing

    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }
    // screen: the rectangle in screen pixels (y up); scale: screen pixels per reference unit.
    virtual void Render(Renderer& renderer, const Rect& screen, float scale) = 0;
};

}  // namespace engine::ui
