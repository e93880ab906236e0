/*
 * Paints vector shapes into a cairo image surface and hands the pixels out as straight RGBA. Path
 * calls add to the context's current path, a colour or gradient sets its source, and Fill or
 * Stroke uses both. All of this state lives in the one cairo context, so the order of calls
 * matters and a setting lasts until it is replaced or restored. CopyRgba reads the finished
 * surface.
 */
#include "engine/atlas/Canvas.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

namespace engine {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("Canvas: size must be positive");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // cairo returns an object in an error state rather than null, and a context made on a failed
    // surface takes over its error, so one check covers both calls. Both are released by hand
    // because the destructor does not run when a constructor throws.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("Canvas: cairo could not make the surface");
    }
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::NewPath() { cairo_new_path(cr_); }
void Canvas::MoveTo(float x, float y) { cairo_move_to(cr_, x, y); }
void Canvas::LineTo(float x, float y) { cairo_line_to(cr_, x, y); }
void Canvas::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
}
void Canvas::ClosePath() { cairo_close_path(cr_); }
void Canvas::Rect(float x, float y, float w, float h) { cairo_rectangle(cr_, x, y, w, h); }

// The radius is limited to half the shorter side: 10 x 4 with radius 5 uses r = 2. The new
// sub-path avoids a line from the previous point, and cairo_arc itself draws the straight sides by
// joining each arc to the last.
void Canvas::RoundedRect(float x, float y, float w, float h, float radius) {
    const float r = std::fmin(radius, std::fmin(w, h) / 2);
    const double pi = M_PI;
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

// Adds a unit circle under a scaled matrix. The path is not part of the saved state, so it
// survives the restore, and a later stroke keeps an even width. A zero radius would make the
// matrix singular and put the context into an error state, hence the early return.
void Canvas::Ellipse(float cx, float cy, float rx, float ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

// Draws a line from the current point, if there is one, to the start of the arc; call NewPath
// first to avoid it.
void Canvas::Arc(float cx, float cy, float r, float angle0, float angle1) { cairo_arc(cr_, cx, cy, r, angle0, angle1); }

void Canvas::Polygon(std::initializer_list<Vector2> points) {
    bool first = true;
    for (const Vector2& p : points) {
        if (first) cairo_move_to(cr_, p.x, p.y);
        else cairo_line_to(cr_, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr_);
}

void Canvas::SetColor(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

namespace {
void SetStopsAndSource(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<GradientStop> stops) {
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this drops only the one from its
    // creation.
    cairo_pattern_destroy(pattern);
}
}  // namespace

void Canvas::SetLinearGradient(float x0, float y0, float x1, float y1, std::initializer_list<GradientStop> stops) {
    SetStopsAndSource(cr_, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void Canvas::SetRadialGradient(float cx, float cy, float r0, float r1, std::initializer_list<GradientStop> stops) {
    SetStopsAndSource(cr_, cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops);
}

void Canvas::Fill(bool preserve) {
    if (preserve) cairo_fill_preserve(cr_);
    else cairo_fill(cr_);
}

void Canvas::Stroke(float width, bool preserve) {
    cairo_set_line_width(cr_, width);
    if (preserve) cairo_stroke_preserve(cr_);
    else cairo_stroke(cr_);
}

// The outline is centred on the edge, so width 4 covers 2 pixels of the fill. The path is cleared
// afterwards and the outline colour stays as the source.
void Canvas::FillStroke(Color fill, Color outline, float width) {
    SetColor(fill);
    Fill(true);
    SetColor(outline);
    Stroke(width);
}

void Canvas::PaintAll(float alpha) { cairo_paint_with_alpha(cr_, alpha); }

void Canvas::Save() { cairo_save(cr_); }
void Canvas::Restore() { cairo_restore(cr_); }
void Canvas::Translate(float x, float y) { cairo_translate(cr_, x, y); }
void Canvas::Rotate(float radians) { cairo_rotate(cr_, radians); }
void Canvas::Scale(float sx, float sy) { cairo_scale(cr_, sx, sy); }
void Canvas::Clip() { cairo_clip(cr_); }

void Canvas::CopyRgba(uint8_t* dst, int dstStride) const {
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface_);
    const uint8_t* src = cairo_image_surface_get_data(surface_);
    const int srcStride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // cairo keeps native-endian premultiplied 0xAARRGGBB words.
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
        uint8_t* d = dst + y * dstStride;
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = s[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes the premultiplication, rounding to nearest: a = 128 and r = 64 give (16320 +
            // 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 needs no change.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            // Limits a channel that was larger than its alpha, which would otherwise wrap in the
            // cast.
            d[4 * x + 0] = static_cast<uint8_t>(r > 255 ? 255 : r);
            d[4 * x + 1] = static_cast<uint8_t>(g > 255 ? 255 : g);
            d[4 * x + 2] = static_cast<uint8_t>(b > 255 ? 255 : b);
            d[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
}

}  // namespace engine
