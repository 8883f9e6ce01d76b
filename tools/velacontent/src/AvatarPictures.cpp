/*
 * Paints the square textures the head and body surfaces are wrapped in, each one a painting
 * callback handed to drawPng, which returns the PNG bytes. The face picture must agree with the
 * head's geometry: its eyes, brows and lips sit at fixed pixels under the solid features, and its
 * corners stay plain skin for the surfaces that show skin alone. The blush is a separate clear
 * layer with the same pixel layout.
 */
#include "velacontent/AvatarPictures.h"

#include "velacontent/CairoPng.h"

#include <cmath>
#include <functional>

namespace velacontent {

namespace {

// Shifts of 16, 8 and 0 pick red, green and blue. A scale above 1 can overshoot, so the result is
// cut at 1: at 1.04 that happens from 246 upwards.
double channel(uint32_t c, int shift, double scale) {
  const double v = ((c >> shift) & 0xFF) / 255.0 * scale;
  return v > 1 ? 1 : v;
}

}  // namespace

// Where the head's geometry puts its features, in texture pixels: the eyes at (20, 26)
// and (44, 26), the brows at row 18, the lips at (32, 50).
std::string drawFaceTexture64(uint32_t tone, uint32_t eyes) {
  return drawPng(64, [tone, eyes](cairo_t* cr) {
    setSource(cr, tone);
    cairo_paint(cr);
    // Lids and lashes round the eyes, wider than the eyeballs.
    for (double x : {20.0, 44.0}) {
      // The scale turns the unit circle into an ellipse of half axes 10 and 7. The path survives
      // cairo_restore, so the fill still sees it.
      cairo_save(cr);
      cairo_translate(cr, x, 26);
      cairo_scale(cr, 10, 7);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      setSource(cr, 0x402018);
      cairo_fill(cr);
      cairo_save(cr);
      cairo_translate(cr, x, 26);
      // Painted later and smaller, so a dark rim of 3 pixels at the sides and 2.5 above and below
      // remains.
      cairo_scale(cr, 7, 4.5);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      setSource(cr, eyes);
      cairo_fill(cr);
    }
    // The brows, longer than the raised ones.
    cairo_set_line_width(cr, 3);
    setSource(cr, 0x3A2414);
    for (double x : {20.0, 44.0}) {
      cairo_move_to(cr, x - 10, 19);
      cairo_curve_to(cr, x - 4, 14, x + 4, 14, x + 10, 18);
    }
    cairo_stroke(cr);
    // The nose's shade and the mouth's line beyond the lips.
    setSource(cr, 0x804838, 0.6);
    cairo_move_to(cr, 29, 41);
    cairo_curve_to(cr, 31, 44, 33, 44, 35, 41);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    setSource(cr, 0x902838);
    cairo_move_to(cr, 20, 48);
    cairo_curve_to(cr, 26, 54, 38, 54, 44, 48);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The chin's shade.
    setSource(cr, 0x603020, 0.35);
    cairo_move_to(cr, 24, 60);
    cairo_curve_to(cr, 28, 63, 36, 63, 40, 60);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
}

std::string drawBlushDecal(uint32_t colour) {
  return drawPng(64, [colour](cairo_t* cr) {
    for (double x : {13.0, 51.0}) {
      // Radius 10 round column 13 or 51 keeps the spot inside the picture.
      cairo_pattern_t* blush = cairo_pattern_create_radial(x, 38, 0, x, 38, 10);
      cairo_pattern_add_color_stop_rgba(blush, 0, channel(colour, 16, 1), channel(colour, 8, 1), channel(colour, 0, 1),
                                        0.9);
      cairo_pattern_add_color_stop_rgba(blush, 0.6, channel(colour, 16, 1), channel(colour, 8, 1),
                                        channel(colour, 0, 1), 0.6);
      // The same colour at alpha 0 ends the fade; the gradient continues with it outwards, so
      // painting the whole square leaves the rest clear.
      cairo_pattern_add_color_stop_rgba(blush, 1, channel(colour, 16, 1), channel(colour, 8, 1), channel(colour, 0, 1),
                                        0);
      cairo_set_source(cr, blush);
      cairo_paint(cr);
      // The context holds its own reference to the pattern; this drops ours.
      cairo_pattern_destroy(blush);
    }
  });
}

std::string drawSkinTexture(uint32_t tone) {
  constexpr int kSize = 16;
  return drawPng(
      kSize,
      [tone](cairo_t* cr) {
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kSize);
        cairo_pattern_add_color_stop_rgb(shade, 0, channel(tone, 16, 1.04), channel(tone, 8, 1.04),
                                         channel(tone, 0, 1.04));
        cairo_pattern_add_color_stop_rgb(shade, 1, channel(tone, 16, 0.96), channel(tone, 8, 0.96),
                                         channel(tone, 0, 0.96));
        cairo_set_source(cr, shade);
        cairo_paint(cr);
        cairo_pattern_destroy(shade);
      },
      CAIRO_FORMAT_RGB24);
}

}  // namespace velacontent
