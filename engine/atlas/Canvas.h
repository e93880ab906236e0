#pragma once
// A thin wrapper over a cairo image surface for painting one sprite with antialiased vector shapes.
// Coordinates are pixels of the sprite, origin at the top-left corner, y down; angles in radians.
// Building a path, choosing a source (colour or gradient) and filling or stroking follow cairo.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Math.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace engine {

struct GradientStop {
    float offset = 0;   // 0..1 along the gradient
    Color color;
};

class Canvas {
public:
    Canvas(int width, int height);  // fully transparent
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // --- paths (added to the current path) ---
    void NewPath();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);  // cubic Bezier
    void ClosePath();
    void Rect(float x, float y, float w, float h);
    void RoundedRect(float x, float y, float w, float h, float radius);
    void Ellipse(float cx, float cy, float rx, float ry);
    void Circle(float cx, float cy, float r) { Ellipse(cx, cy, r, r); }
    void Arc(float cx, float cy, float r, float angle0, float angle1);  // clockwise on screen
    void Polygon(std::initializer_list<Vector2> points);                // closed

    // --- sources ---
    void SetColor(Color c);
    void SetLinearGradient(float x0, float y0, float x1, float y1, std::initializer_list<GradientStop> stops);
    void SetRadialGradient(float cx, float cy, float r0, float r1, std::initializer_list<GradientStop> stops);

    // --- painting; `preserve` keeps the path for a following fill or stroke ---
    void Fill(bool preserve = false);
    void Stroke(float width, bool preserve = false);  // round caps and joins
    void FillStroke(Color fill, Color outline, float width);  // the cartoon look: fill, then outline
    void PaintAll(float alpha = 1);                   // the source over the whole clip

    // --- state ---
    void Save();
    void Restore();
    void Translate(float x, float y);
    void Rotate(float radians);
    void Scale(float sx, float sy);
    void Clip();  // intersect the clip with the current path and clear the path

    // Straight (not premultiplied) RGBA8 rows of this canvas, appended row by row with `dstStride`
    // bytes between rows starting at `dst`.
    void CopyRgba(uint8_t* dst, int dstStride) const;

    cairo_t* Raw() { return cr_; }  // for anything the helpers above lack

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace engine
