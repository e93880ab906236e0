#pragma once
// A text label in DejaVu Sans. The rendered picture is kept until the text, size, style or wrap
// width changes, so a label that does not change costs one texture draw per frame.
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Text : public Graphic {
public:
    enum class FontStyle { Normal, Bold };
    enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    Text(const Text& o);  // designer fields; the picture is made again

    int fontSize = 14;  // reference units
    FontStyle fontStyle = FontStyle::Normal;
    Anchor alignment = Anchor::UpperLeft;
    int caretIndex = -1;  // an input field's caret, in characters; -1 for none

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }

    void Render(Renderer& renderer, const Rect& screen, float scale) override;

private:
    std::string text_;
    // The picture and what it was made from.
    std::unique_ptr<Texture> picture_;
    std::string madeText_;
    int madeSize_ = 0, madeWrap_ = 0;
    FontStyle madeStyle_ = FontStyle::Normal;
};

}  // namespace engine::ui
