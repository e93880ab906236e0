/*
 * Paints sample pictures to PNG files, leaving those already on disk untouched. EnsureSamples
 * picks the missing ones, Write owns the cairo surface and file for each, and Paint draws on the
 * context it is handed. Later shapes cover earlier ones, so the drawing order in Paint matters.
 */
#include "server/PromoPictures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <tuple>

namespace services {
namespace {

// A green worm in an arch over a hill, the game's name and a call to play.
void Paint(cairo_t* cr, int w, int h) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.72, 0.95);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.95, 1.0);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // Scales by the shorter side, so 1920 x 1080 and 1080 x 1920 both give 1 and the worm has the
  // same size in each.
  const double s = std::min(w, h) / 1080.0;
  cairo_set_source_rgb(cr, 0.42, 0.75, 0.30);
  // The centre lies below the picture, so only a cap shows: at 1920 x 1080 its top is 1080 + 1056
  // - 1536 = 600.
  cairo_arc(cr, w * 0.5, h + 0.55 * std::max(w, h), 0.8 * std::max(w, h), 0, 2 * M_PI);
  cairo_fill(cr);

  // The worm: overlapping segments along an arch, head on the right.
  const double cx = w * 0.5, base = h * 0.62, span = 360 * s;
  for (int i = 0; i <= 12; ++i) {
    const double t = i / 12.0;
    const double x = cx - span + 2 * span * t;
    // Cairo's y grows downwards, so subtracting lifts the arch: i = 6 sits 260 * s above base,
    // both ends on it.
    const double y = base - std::sin(t * M_PI) * 260 * s;
    cairo_set_source_rgb(cr, 0.20 + 0.03 * (i % 2), 0.62, 0.18);
    cairo_arc(cr, x, y, 58 * s, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  const double hx = cx + span, hy = base;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, hx + 18 * s, hy - 18 * s, 18 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  cairo_arc(cr, hx + 24 * s, hy - 18 * s, 8 * s, 0, 2 * M_PI);
  cairo_fill(cr);

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  auto centred = [&](const char* text, double size, double y) {
    cairo_set_font_size(cr, size * s);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    // Subtracting x_bearing centres the inked box rather than the text origin.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, y);
    cairo_text_path(cr, text);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the path, which the outline below still needs.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4 * s);
    cairo_set_source_rgb(cr, 0.12, 0.30, 0.10);
    cairo_stroke(cr);
  };
  centred("INCHWORM", 150, h * 0.18);
  centred("Tap to crawl. Play now!", 70, h * 0.88);
}

void Write(const std::filesystem::path& file, int w, int h) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  Paint(cr, w, h);
  cairo_destroy(cr);
  const std::filesystem::path partial = file.string() + ".part";
  // A surface that could not be created also reports its error here, as cairo turns drawing on it
  // into no-ops.
  const cairo_status_t status = cairo_surface_write_to_png(surface, partial.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + partial.string() + ": " + cairo_status_to_string(status));
  }
  std::filesystem::rename(partial, file);  // a reader never sees half a picture
}

}  // namespace

void PromoPictures::EnsureSamples(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
  const std::filesystem::path root(dir);
  bool painted = false;
  for (const auto& [file, w, h] : {std::tuple{"horizontal.png", 1920, 1080}, std::tuple{"vertical.png", 1080, 1920}}) {
    if (std::filesystem::exists(root / file)) continue;
    Write(root / file, w, h);
    painted = true;
  }
  if (painted) {
    // The font caches are not needed again; free them so the process holds no stray memory.
    cairo_debug_reset_static_data();
    // Must follow the cairo reset, since cairo's font caches hold fontconfig objects.
    FcFini();
  }
}

}  // namespace services
