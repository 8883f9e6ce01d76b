/*
 * Draws a white glow on a 32-pixel square: alpha falls from 1 at the centre to 0.6 at 6.4 pixels
 * and 0 at 16, leaving the corners clear.
 */
#include "velacontent/ScenePictures.h"

#include "velacontent/CairoPng.h"

namespace velacontent {

std::string drawSparkTexture() {
  return drawPng(32, [](cairo_t* cr) {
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
