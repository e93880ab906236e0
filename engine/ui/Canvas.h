#pragma once
// The root of a screen-overlay UI tree, scaled from a reference resolution so designer sizes and
// positions (in reference units) keep their look on any screen. Canvases draw over the world in
// sorting order; within one, children draw in sibling order (the last on top).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIFrame.h"

namespace engine::ui {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode {
        FitInside,           // min(W / refW, H / refH): the whole reference area stays visible
        FillScreen,          // max(W / refW, H / refH): the reference area covers the screen
        MatchWidthOrHeight,  // 2^lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
    };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::FitInside;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float constantScaleFactor = 1;
    int sortingOrder = 0;          // higher canvases draw on top and are hit first

    float scaleFactor() const;     // screen pixels per reference unit
    UIFrame RootFrame() const;     // the whole screen, pivot in its centre

    // Enabled canvases in drawing order (sorting order, then enabling order).
    static std::vector<Canvas*> DrawOrder();

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> enabled_;
};

}  // namespace engine::ui
