#pragma once
// The size of the drawing surface in pixels. The window sets it when it opens and on every resize;
// headless runs keep the default (or set their own) so layout and camera maths still work.
namespace engine {

class Screen {
public:
    static int width() { return width_; }    // pixels; 1920 until a window or a test says otherwise
    static int height() { return height_; }  // pixels; 1080 by default
    static void SetSize(int width, int height);

private:
    static inline int width_ = 1920;
    static inline int height_ = 1080;
};

}  // namespace engine
