#include "velacontent/ScenePictures.h"

#include <cairo.h>

#include <cmath>
#include <functional>

namespace velacontent {

namespace {

void source(cairo_t* cr, uint32_t c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string draw(int size, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  std::string png;
  const cairo_status_t rc = cairo_surface_write_to_png_stream(surface, append, &png);
  cairo_surface_destroy(surface);
  return rc == CAIRO_STATUS_SUCCESS ? png : std::string();
}

}  // namespace

std::string drawFaceTexture(uint32_t skin, uint32_t eyes) {
  return draw(64, [skin, eyes](cairo_t* cr) {
    source(cr, skin);
    cairo_paint(cr);
    source(cr, 0xFFFFFF);
    for (double x : {20.0, 44.0}) {
      cairo_arc(cr, x, 28, 6, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    source(cr, eyes);
    for (double x : {20.0, 44.0}) {
      cairo_arc(cr, x, 29, 3.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_set_line_width(cr, 2.5);
    source(cr, 0x402010);
    for (double x : {20.0, 44.0}) {
      cairo_move_to(cr, x - 7, 18);
      cairo_line_to(cr, x + 7, 18);
    }
    cairo_stroke(cr);
    source(cr, 0xB03040);
    cairo_arc(cr, 32, 42, 8, 0.15 * M_PI, 0.85 * M_PI);
    cairo_stroke(cr);
  });
}

std::string drawCheekDecal(uint32_t colour) {
  return draw(64, [colour](cairo_t* cr) {
    for (double x : {16.0, 48.0}) {
      cairo_pattern_t* blush = cairo_pattern_create_radial(x, 38, 0, x, 38, 8);
      cairo_pattern_add_color_stop_rgba(blush, 0, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                        (colour & 0xFF) / 255.0, 0.7);
      cairo_pattern_add_color_stop_rgba(blush, 1, 1, 1, 1, 0);
      cairo_set_source(cr, blush);
      cairo_paint(cr);
      cairo_pattern_destroy(blush);
    }
  });
}

std::string drawSparkTexture() {
  return draw(32, [](cairo_t* cr) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.4, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  });
}

}  // namespace velacontent
