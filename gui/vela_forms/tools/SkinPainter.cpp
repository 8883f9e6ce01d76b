// Paints the picture of a skin imageset: each image of the imageset file gets a small
// look of its own chosen by its name, in its area of the picture.
//   vela_skin_painter <imageset file> <png file>
// or one of the stage's splash pictures, numbered n:
//   vela_skin_painter --splash <n> <png file>
#include <cairo.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basekit/XmlText.h"

namespace {

// Reads an imageset file twice: the first pass finds how far the images reach and so the size of
// the picture, the second paints those with a name and a size into their rectangles. paint picks a
// look through an ordered chain of exact names and prefixes and passes what is left to paintLook
// and then paintIcon; the first match wins, so a new name must not fall under an earlier prefix.
// The helpers share one cairo context, whose colour, path and line width carry over between calls.
// One name without a look fails the run, and no picture is written. Areas are in pixels, with y
// growing downwards.
struct Area {
  double x, y, w, h;
};

// compare cuts its range at the end of s, so a name shorter than the prefix simply compares
// unequal and needs no length check.
bool starts(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Only adds the outline to the current path; the caller sets a source and fills or strokes. The
// radius is held to half the shorter side, so a box 40 by 10 asked for radius 8 gets 5 and its
// arcs don't overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  // Starts a fresh outline. Without it cairo would draw a line from the last point of an earlier
  // shape to the first arc, which matters where two boxes share one path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// One piece of a rounded bar: the left piece holds the left cap, the right piece the right.
void barPiece(cairo_t* cr, const Area& a, const std::string& name, int set) {
  static const double colours[4][3] = {{0.36, 0.62, 0.95}, {1.0, 1.0, 1.0}, {1.0, 0.78, 0.22}, {0.8, 0.8, 0.8}};
  const double* c = colours[set];
  // The whole bar is laid out around the piece, and the clip set in paint keeps only the part
  // inside the area. A left piece at x 10, 8 wide, draws a bar from 10 to 42, so its left cap
  // shows and the other falls outside. A right piece there draws from -14 to 18. A middle piece
  // reaches one height past both sides, which puts both caps out of sight.
  double x = a.x, w = a.w;
  if (name.find("Left") != std::string::npos) {
    w = a.w * 4;
  } else if (name.find("Right") != std::string::npos) {
    x = a.x - a.w * 3;
    w = a.w * 4;
  } else {
    x = a.x - a.h;
    w = a.w + 2 * a.h;
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(0, a.y, 0, a.y + a.h);
  // Top to bottom the bar runs from a tint 0.3 lighter, capped at 1, to one at 70 percent. Set 1,
  // the white one, is also translucent, so what lies behind shines through.
  cairo_pattern_add_color_stop_rgba(p, 0, std::min(c[0] + 0.3, 1.0), std::min(c[1] + 0.3, 1.0),
                                    std::min(c[2] + 0.3, 1.0), set == 1 ? 0.6 : 1.0);
  cairo_pattern_add_color_stop_rgba(p, 1, c[0] * 0.7, c[1] * 0.7, c[2] * 0.7, set == 1 ? 0.3 : 1.0);
  // The half-pixel inset keeps the smoothed edge inside the area.
  roundedRect(cr, x + 0.5, a.y + 0.5, w - 1, a.h - 1, a.h / 2);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void sparkle(cairo_t* cr, const Area& a, int frame) {
  // Grows over the first frames and fades over the last.
  const double t = (frame - 1) / 12.0;
  // The radius starts at about 0.37 of half the width, reaches all of it near frame 7 and is back
  // to about 0.45 at frame 13, while both opacities fall steadily with t.
  const double size = a.w / 2 * (0.3 + 0.7 * std::sin(t * M_PI * 0.9 + 0.1));
  const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, size);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.85, 1 - 0.6 * t);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.8, 0.2, 0);
  cairo_arc(cr, cx, cy, size, 0, 2 * M_PI);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  cairo_set_source_rgba(cr, 1, 1, 1, 1 - 0.7 * t);
  cairo_move_to(cr, cx, cy - size);
  // Eight steps of 45 degrees from the top point, the odd ones at a quarter of the radius: a star
  // with four points. Step 8 lands on the top again and closes it.
  for (int i = 1; i <= 8; ++i) {
    const double r = (i % 2) ? size * 0.25 : size;
    const double angle = -M_PI / 2 + i * M_PI / 4;
    cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A label centred in the area, as tall as it allows.
void label(cairo_t* cr, const Area& a, const std::string& text, double r, double g, double b) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, a.h * 0.8);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Text width grows in step with the font size, so one division is enough. In an area 40 by 20
  // the size starts at 16; a text 72 wide may take 36, so the size becomes 8. The extents are then
  // measured again because the centring below uses them.
  if (e.width > a.w * 0.9) {
    cairo_set_font_size(cr, a.h * 0.8 * a.w * 0.9 / e.width);
    cairo_text_extents(cr, text.c_str(), &e);
  }
  // cairo places text by its origin on the baseline, not by the corner of its ink. Subtracting the
  // bearings centres the visible ink, whether or not the letters reach below the line.
  cairo_move_to(cr, a.x + (a.w - e.width) / 2 - e.x_bearing, a.y + (a.h - e.height) / 2 - e.y_bearing);
  cairo_set_source_rgba(cr, r, g, b, 1);
  cairo_show_text(cr, text.c_str());
}

// The stage's idle picture n: a gradient of its own colour with its number.
int paintSplash(int n, const char* png) {
  const int width = 400, height = 300;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const double hues[3][3] = {{0.2, 0.3, 0.7}, {0.6, 0.2, 0.5}, {0.1, 0.5, 0.4}};
  // The three colours repeat, so picture 4 looks like picture 1 except for its number. n has to be
  // at least 1; main sees to that.
  const double* c = hues[(n - 1) % 3];
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(p, 0, c[0], c[1], c[2]);
  cairo_pattern_add_color_stop_rgb(p, 1, c[0] * 0.3, c[1] * 0.3, c[2] * 0.3);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  label(cr, Area{0, height / 3.0, double(width), height / 3.0}, "Vela " + std::to_string(n), 1, 1, 1);
  cairo_destroy(cr);
  // One check covers the drawing too: cairo turns calls on a failed surface into no-ops and
  // reports the error here. The status is taken before the surface is destroyed, and the message
  // uses it afterwards.
  const cairo_status_t status = cairo_surface_write_to_png(surface, png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "vela_skin_painter: cannot write %s: %s\n", png, cairo_status_to_string(status));
    return 1;
  }
  return 0;
}

// A crown of three points over a band, in the tier's colour.
void crown(cairo_t* cr, const Area& a, double r, double g, double b) {
  const double x = a.x + 1, y = a.y + 2, w = a.w - 2, h = a.h - 4;
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + h * 0.25);
  cairo_line_to(cr, x + w * 0.25, y + h * 0.55);
  cairo_line_to(cr, x + w * 0.5, y);
  cairo_line_to(cr, x + w * 0.75, y + h * 0.55);
  cairo_line_to(cr, x + w, y + h * 0.25);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, r, g, b, 1);
  // Keeps the path, so the gold edge is stroked along the very shape just filled.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 0.9, 0.4, 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A loudspeaker: a small box with a widening horn.
void speaker(cairo_t* cr, const Area& a, double r, double g, double b) {
  // Offsets are in whole pixels because this is drawn as a small mark. loudspeaker below works in
  // fractions of the area and suits any button size.
  const double cy = a.y + a.h / 2;
  cairo_move_to(cr, a.x + 2, cy - 3);
  cairo_line_to(cr, a.x + 7, cy - 3);
  cairo_line_to(cr, a.x + a.w - 3, a.y + 1);
  cairo_line_to(cr, a.x + a.w - 3, a.y + a.h - 1);
  cairo_line_to(cr, a.x + 7, cy + 3);
  cairo_line_to(cr, a.x + 2, cy + 3);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, r, g, b, 1);
  cairo_fill(cr);
}

// A stage preview: back wall with its screen, the lamps above, the floor in front.
void stagePreview(cairo_t* cr, const Area& a, int n) {
  // Floor, wall, screen from, screen to, lamps; the first two in the default stages' colours.
  static const unsigned kLooks[][5] = {
      {0x485890, 0x383870, 0x3050D0, 0xD040A0, 0xFFF0C0}, {0xC8B080, 0x205878, 0x20A0C0, 0xF0C040, 0xFFD080},
      {0x806040, 0x402820, 0xC06020, 0xF0E060, 0xFFE0A0}, {0x406040, 0x203820, 0x40C080, 0x2060C0, 0xE0FFE0},
      {0x705070, 0x302040, 0xA040C0, 0x40C0F0, 0xFFD0FF}, {0x505050, 0x202020, 0x606060, 0xA0A0A0, 0xE0E0E0}};
  // Numbers wrap after six, so stage 7 looks like stage 1. A name with no number gives 0, which is
  // raised to 1 first.
  const unsigned* look = kLooks[(std::max(n, 1) - 1) % 6];
  auto set = [cr](unsigned c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  };
  set(look[1]);
  cairo_rectangle(cr, a.x, a.y, a.w, a.h * 0.7);
  cairo_fill(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, a.x + a.w, a.y + a.h);
  // Five stops alternate between the two screen colours at 0, 0.25, 0.5, 0.75 and 1. The gradient
  // spans the whole area corner to corner, so the screen shows only the middle of the diagonal
  // bands.
  for (int i = 0; i <= 4; ++i) {
    const unsigned c = look[i % 2 ? 3 : 2];
    cairo_pattern_add_color_stop_rgb(p, i / 4.0, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                     (c & 0xFF) / 255.0);
  }
  cairo_rectangle(cr, a.x + a.w * 0.3, a.y + a.h * 0.18, a.w * 0.4, a.h * 0.36);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  set(look[0]);
  // The floor narrows towards the wall, from the full width in front to 76 percent at the back,
  // which gives the depth.
  cairo_move_to(cr, a.x + a.w * 0.12, a.y + a.h * 0.7);
  cairo_line_to(cr, a.x + a.w * 0.88, a.y + a.h * 0.7);
  cairo_line_to(cr, a.x + a.w, a.y + a.h);
  cairo_line_to(cr, a.x, a.y + a.h);
  cairo_close_path(cr);
  cairo_fill(cr);
  set(look[4]);
  // Lamp centres lie at 0.15, 0.325, 0.5, 0.675 and 0.85 of the width, even on both sides of the
  // middle.
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, a.x + a.w * (0.15 + 0.175 * i), a.y + a.h * 0.08, a.h * 0.05, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// The length is checked first: for a shorter name s.size() - n would wrap round to a huge position
// and compare would throw.
bool ends(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Takes a colour as 0xRRGGBB; bits above those are ignored, so opacity has to come through alpha.
void rgba(cairo_t* cr, unsigned c, double alpha = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

// A round-cornered button face shaded by its state (the name's ending).
void buttonFace(cairo_t* cr, const Area& a, const std::string& name) {
  // These are the colours for a name without a state ending. Pushed is darker on top than below,
  // the reverse of the other faces, which makes the button look sunken.
  unsigned top = 0x4A6A98, bottom = 0x1C2C48;
  if (ends(name, "Hover")) top = 0x6A92C8, bottom = 0x2C4470;
  if (ends(name, "Pushed")) top = 0x18243A, bottom = 0x3A5480;
  if (ends(name, "Disabled")) top = 0x505050, bottom = 0x303030;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, a.y, 0, a.y + a.h);
  cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 0xFF) / 255.0, ((top >> 8) & 0xFF) / 255.0,
                                   (top & 0xFF) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((bottom >> 16) & 0xFF) / 255.0, ((bottom >> 8) & 0xFF) / 255.0,
                                   (bottom & 0xFF) / 255.0);
  roundedRect(cr, a.x + 0.5, a.y + 0.5, a.w - 1, a.h - 1, std::min(a.w, a.h) / 5);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  rgba(cr, ends(name, "Disabled") ? 0x808080 : 0xA8C8F0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The glyph's colour: pale, grey when disabled.
void glyphColour(cairo_t* cr, const std::string& name) { rgba(cr, ends(name, "Disabled") ? 0x9A9A9A : 0xF4F8FF); }

// Drawn after the glyph it crosses out. It sets its own red and leaves it as the current source,
// so anything drawn later must choose a colour again.
void strikeThrough(cairo_t* cr, const Area& a) {
  cairo_set_source_rgba(cr, 1, 0.3, 0.25, 1);
  cairo_set_line_width(cr, std::max(1.5, a.w / 12));
  cairo_move_to(cr, a.x + a.w * 0.2, a.y + a.h * 0.8);
  cairo_line_to(cr, a.x + a.w * 0.8, a.y + a.h * 0.2);
  cairo_stroke(cr);
}

// Draws in whatever colour the caller has set, like the other glyph helpers down to cross. Each
// fill or stroke empties the path, so the next arc starts without a joining line.
void microphone(cairo_t* cr, const Area& a) {
  const double cx = a.x + a.w / 2;
  roundedRect(cr, cx - a.w * 0.12, a.y + a.h * 0.18, a.w * 0.24, a.h * 0.4, a.w * 0.12);
  cairo_fill(cr);
  cairo_set_line_width(cr, std::max(1.0, a.w / 16));
  // With y growing downwards, the angles 0 to pi run through the bottom, so this is the cradle
  // under the capsule.
  cairo_arc(cr, cx, a.y + a.h * 0.42, a.w * 0.22, 0, M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, a.y + a.h * 0.64);
  cairo_line_to(cr, cx, a.y + a.h * 0.8);
  cairo_move_to(cr, cx - a.w * 0.14, a.y + a.h * 0.8);
  cairo_line_to(cr, cx + a.w * 0.14, a.y + a.h * 0.8);
  cairo_stroke(cr);
}

// The struck-through variants leave the waves out, which keeps the space right of the horn free
// for the line.
void loudspeaker(cairo_t* cr, const Area& a, bool waves) {
  const double cy = a.y + a.h / 2;
  cairo_move_to(cr, a.x + a.w * 0.18, cy - a.h * 0.12);
  cairo_line_to(cr, a.x + a.w * 0.32, cy - a.h * 0.12);
  cairo_line_to(cr, a.x + a.w * 0.5, cy - a.h * 0.28);
  cairo_line_to(cr, a.x + a.w * 0.5, cy + a.h * 0.28);
  cairo_line_to(cr, a.x + a.w * 0.32, cy + a.h * 0.12);
  cairo_line_to(cr, a.x + a.w * 0.18, cy + a.h * 0.12);
  cairo_close_path(cr);
  cairo_fill(cr);
  if (!waves) return;
  cairo_set_line_width(cr, std::max(1.0, a.w / 16));
  for (double r : {0.16, 0.28}) {
    // Both arcs are centred on the horn's mouth and span 45 degrees up and down.
    cairo_arc(cr, a.x + a.w * 0.5, cy, a.w * r, -M_PI / 4, M_PI / 4);
    cairo_stroke(cr);
  }
}

void note(cairo_t* cr, const Area& a) {
  cairo_set_line_width(cr, std::max(1.0, a.w / 14));
  cairo_move_to(cr, a.x + a.w * 0.42, a.y + a.h * 0.72);
  cairo_line_to(cr, a.x + a.w * 0.42, a.y + a.h * 0.22);
  cairo_line_to(cr, a.x + a.w * 0.72, a.y + a.h * 0.3);
  cairo_line_to(cr, a.x + a.w * 0.72, a.y + a.h * 0.62);
  cairo_stroke(cr);
  for (double x : {0.34, 0.64}) {
    // The heads sit a little left of their stems, 0.34 against 0.42 and 0.64 against 0.72, and
    // each takes the height of its own stem's foot.
    cairo_arc(cr, a.x + a.w * x, a.y + a.h * (x < 0.5 ? 0.72 : 0.62), a.w * 0.1, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void camera(cairo_t* cr, const Area& a) {
  cairo_rectangle(cr, a.x + a.w * 0.15, a.y + a.h * 0.32, a.w * 0.46, a.h * 0.36);
  cairo_fill(cr);
  cairo_move_to(cr, a.x + a.w * 0.62, a.y + a.h * 0.5);
  cairo_line_to(cr, a.x + a.w * 0.86, a.y + a.h * 0.32);
  cairo_line_to(cr, a.x + a.w * 0.86, a.y + a.h * 0.68);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void magnifier(cairo_t* cr, const Area& a) {
  cairo_set_line_width(cr, std::max(1.5, a.w / 10));
  cairo_arc(cr, a.x + a.w * 0.44, a.y + a.h * 0.44, a.w * 0.2, 0, 2 * M_PI);
  cairo_stroke(cr);
  // On a square area the rim lies at about 0.58 along the diagonal (0.44 plus 0.2 times 0.707), so
  // the handle starts just outside it and the glass stays clear.
  cairo_move_to(cr, a.x + a.w * 0.59, a.y + a.h * 0.59);
  cairo_line_to(cr, a.x + a.w * 0.8, a.y + a.h * 0.8);
  cairo_stroke(cr);
}

// The inset is a fraction of each side: 0.3 draws both lines from 30 to 70 percent.
void cross(cairo_t* cr, const Area& a, double inset) {
  cairo_set_line_width(cr, std::max(1.5, a.w / 10));
  cairo_move_to(cr, a.x + a.w * inset, a.y + a.h * inset);
  cairo_line_to(cr, a.x + a.w * (1 - inset), a.y + a.h * (1 - inset));
  cairo_move_to(cr, a.x + a.w * (1 - inset), a.y + a.h * inset);
  cairo_line_to(cr, a.x + a.w * inset, a.y + a.h * (1 - inset));
  cairo_stroke(cr);
}

// An emoticon: a yellow face whose eyes and mouth vary with its number.
void face(cairo_t* cr, const Area& a, int n) {
  // One pixel is kept back for the outline.
  const double cx = a.x + a.w / 2, cy = a.y + a.h / 2, r = std::min(a.w, a.h) / 2 - 1;
  static const unsigned kSkins[] = {0xFFD23C, 0xFFB347, 0xFF8C94, 0x9BE08C, 0x8CC8FF, 0xD0A0FF};
  rgba(cr, kSkins[n % 6]);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill_preserve(cr);
  rgba(cr, 0x7A4A00);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  rgba(cr, 0x3A2000);
  for (int side : {-1, 1}) {
    cairo_arc(cr, cx + side * r * 0.35, cy - r * 0.25, r * (n % 3 == 0 ? 0.16 : 0.1), 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, std::max(1.0, r / 6));
  // Skin repeats every 6 numbers, eyes every 3 and mouth every 4, so the combination repeats every
  // 12. Face 13 would look like face 1 but for the blush that numbers above 12 get below.
  const int mouth = n % 4;
  if (mouth == 0) {
    cairo_arc(cr, cx, cy + r * 0.05, r * 0.5, M_PI * 0.15, M_PI * 0.85);  // smile
  } else if (mouth == 1) {
    // Goes backwards over the top of the circle, which is what makes a frown. A plain cairo_arc
    // between these angles would take the long way round through the bottom.
    cairo_arc_negative(cr, cx, cy + r * 0.75, r * 0.4, -M_PI * 0.2, -M_PI * 0.8);  // frown
  } else if (mouth == 2) {
    cairo_arc(cr, cx, cy + r * 0.35, r * 0.18, 0, 2 * M_PI);  // surprise
  } else {
    cairo_move_to(cr, cx - r * 0.35, cy + r * 0.4);  // straight
    cairo_line_to(cr, cx + r * 0.35, cy + r * 0.4);
  }
  cairo_stroke(cr);
  if (n > 12) {
    // The second dozen blushes.
    cairo_set_source_rgba(cr, 1, 0.35, 0.4, 0.6);
    for (int side : {-1, 1}) {
      cairo_arc(cr, cx + side * r * 0.6, cy + r * 0.2, r * 0.15, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
}

// An avatar part of the given kind in colour variant n.
void avatarPart(cairo_t* cr, const Area& a, const std::string& kind, int n) {
  static const unsigned kColours[] = {0x3A5FCD, 0xB03A48, 0x3A9A5A, 0x8A6A2A};
  cairo_rectangle(cr, a.x, a.y, a.w, a.h);
  rgba(cr, 0x20283A);
  cairo_fill(cr);
  // Hair has three tones of its own, with the third used for every number other than 1 and 2. The
  // other kinds cycle through the four colours, so variant 4 takes the first.
  rgba(cr, kind == "hair" ? (n == 1 ? 0x2A1A10 : n == 2 ? 0x8A5A20 : 0xC8A050) : kColours[n % 4]);
  const double x = a.x, y = a.y, w = a.w, h = a.h;
  // The branches only build a path; the single fill at the end paints it in the colour set above.
  // Kinds other than hair, coat and pants come out as a pair of shoes.
  if (kind == "hair") {
    cairo_arc(cr, x + w / 2, y + h * 0.55, w * 0.32, M_PI, 2 * M_PI);
    cairo_rectangle(cr, x + w * 0.18, y + h * 0.55, w * 0.1, h * 0.25);
    cairo_rectangle(cr, x + w * 0.72, y + h * 0.55, w * 0.1, h * 0.25);
  } else if (kind == "coat") {
    cairo_move_to(cr, x + w * 0.3, y + h * 0.2);
    cairo_line_to(cr, x + w * 0.7, y + h * 0.2);
    cairo_line_to(cr, x + w * 0.9, y + h * 0.45);
    cairo_line_to(cr, x + w * 0.75, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.75, y + h * 0.85);
    cairo_line_to(cr, x + w * 0.25, y + h * 0.85);
    cairo_line_to(cr, x + w * 0.25, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.1, y + h * 0.45);
    cairo_close_path(cr);
  } else if (kind == "pants") {
    cairo_move_to(cr, x + w * 0.3, y + h * 0.15);
    cairo_line_to(cr, x + w * 0.7, y + h * 0.15);
    cairo_line_to(cr, x + w * 0.72, y + h * 0.88);
    cairo_line_to(cr, x + w * 0.54, y + h * 0.88);
    cairo_line_to(cr, x + w * 0.5, y + h * 0.4);
    cairo_line_to(cr, x + w * 0.46, y + h * 0.88);
    cairo_line_to(cr, x + w * 0.28, y + h * 0.88);
    cairo_close_path(cr);
  } else {
    for (double left : {0.12, 0.54}) roundedRect(cr, x + w * left, y + h * 0.55, w * 0.34, h * 0.2, h * 0.08);
  }
  cairo_fill(cr);
}

// The window looks: a fill of one colour (or a top-to-bottom gradient) with its opacity.
struct Fill {
  unsigned top, bottom;
  double alpha;
};
// Panels are dark and slightly translucent, the boxes inside them lighter; title bars are blue.
const Fill kPanelBack{0x16223A, 0x16223A, 0.94};
const Fill kBoxBack{0x2A3A5C, 0x2A3A5C, 0.8};
const Fill kPanelTitle{0x2E5088, 0x1E3560, 1};
const unsigned kPanelEdge = 0x7AA2DA, kBoxEdge = 0x55709C, kTitleLine = 0x5A80B8;

// The push buttons' faces per state (the name's middle word) and their edge.
struct ButtonLook {
  const char* state;
  Fill face;
  unsigned edge;
};
// The state is matched right after "Button" in the name, and the rest of the name then says which
// piece it is.
const ButtonLook kButtonLooks[] = {
    {"Normal", {0x3E5C8A, 0x1C2C48, 1}, 0x8CB0E0},
    {"Hover", {0x4A6EA6, 0x26406A, 1}, 0xD0E2FF},
    {"Pushed", {0x16223A, 0x2E4670, 1}, 0x6A8CC0},
    {"Disabled", {0x3A3E46, 0x2A2D33, 1}, 0x60646C},
};

// y and h give the span of the gradient, not of the shape. Past its ends cairo goes on with the
// end colours, so a shape drawn slightly larger keeps them at its rim.
void fillSource(cairo_t* cr, const Fill& f, double y, double h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  for (int stop = 0; stop < 2; ++stop) {
    const unsigned c = stop ? f.bottom : f.top;
    cairo_pattern_add_color_stop_rgba(p, stop, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, f.alpha);
  }
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so it can be dropped before the caller
  // fills.
  cairo_pattern_destroy(p);
}

// One of the eight edge pieces of a frame (the name ends in "TopLeft" .. "BottomRight"): the
// part of a whole rounded frame that falls on the piece, as thick as the piece.
bool framePiece(cairo_t* cr, const Area& a, const std::string& piece, const Fill& body, unsigned edge) {
  const bool top = starts(piece, "Top"), bottom = starts(piece, "Bottom");
  const bool left = ends(piece, "Left"), right = ends(piece, "Right");
  if (!top && !bottom && !left && !right) return false;
  // The thickness is the height for a plain top or bottom edge and the width for corners and side
  // edges.
  const double t = (top || bottom) && !left && !right ? a.h : a.w;
  // A corner belongs to a frame four thicknesses wide and high, set against the piece's outer
  // corner and rounded by one thickness. A BottomRight piece at 40, 40 of size 6 gets a frame from
  // 22 to 46 both ways, and the clip shows just its rounded corner.
  Area whole{a.x, a.y, 4 * t, 4 * t};
  if (right) whole.x = a.x + a.w - 4 * t;
  if (bottom) whole.y = a.y + a.h - 4 * t;
  // A plain edge has no corner to show, so the frame is pushed one thickness past both ends and
  // only the straight line falls inside the piece.
  if (!left && !right) whole.x = a.x - t, whole.w = a.w + 2 * t;
  if (!top && !bottom) whole.y = a.y - t, whole.h = a.h + 2 * t;
  roundedRect(cr, whole.x + 0.5, whole.y + 0.5, whole.w - 1, whole.h - 1, t);
  rgba(cr, body.top, body.alpha);
  cairo_fill_preserve(cr);
  rgba(cr, edge);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return true;
}

// A piece of a push button ("Button<state><Left|Middle|Right>"): the caps hold the rounded ends.
bool buttonPiece(cairo_t* cr, const Area& a, const std::string& name) {
  for (const ButtonLook& look : kButtonLooks) {
    const std::string state = std::string("Button") + look.state;
    if (!starts(name, state.c_str())) continue;
    // "ButtonHoverLeft" leaves "Left" here. A known state with any other remainder has no look,
    // and the caller is told so.
    const std::string piece = name.substr(state.size());
    Area whole = a;
    if (piece == "Left") {
      whole.w = 4 * a.w;
    } else if (piece == "Right") {
      whole.x = a.x + a.w - 4 * a.w, whole.w = 4 * a.w;
    } else if (piece == "Middle") {
      whole.x = a.x - a.h, whole.w = a.w + 2 * a.h;
    } else {
      return false;
    }
    // The rounding follows the height up to a limit: 4 at a height of 16, and 5 from 20 upwards.
    roundedRect(cr, whole.x + 0.5, whole.y + 0.5, whole.w - 1, whole.h - 1, std::min(a.h / 4, 5.0));
    fillSource(cr, look.face, a.y, a.h);
    cairo_fill_preserve(cr);
    rgba(cr, look.edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
  }
  return false;
}

// The looks of panels, boxes, title bars and push buttons; false for another name.
bool paintLook(cairo_t* cr, const Area& a, const std::string& name) {
  // The exact names come before the "Panel" and "Box" prefixes. Otherwise PanelBack would reach
  // framePiece, which finds no edge in "Back" and answers false.
  if (name == "PanelBack" || name == "BoxBack") {
    // Reaches two pixels past the area on every side, matching the wider clip that paint sets for
    // these three names. Changing one means changing the other.
    cairo_rectangle(cr, a.x - 2, a.y - 2, a.w + 4, a.h + 4);
    fillSource(cr, name == "PanelBack" ? kPanelBack : kBoxBack, a.y, a.h);
    cairo_fill(cr);
  } else if (name == "PanelTitle") {
    cairo_rectangle(cr, a.x - 2, a.y - 2, a.w + 4, a.h + 4);
    fillSource(cr, kPanelTitle, a.y, a.h);
    cairo_fill(cr);
    // A light line on top and the edge's colour below, between the bar and the body.
    cairo_rectangle(cr, a.x - 2, a.y, a.w + 4, 1);
    rgba(cr, kTitleLine);
    cairo_fill(cr);
    cairo_rectangle(cr, a.x - 2, a.y + a.h - 1, a.w + 4, 1);
    rgba(cr, kPanelEdge);
    cairo_fill(cr);
  } else if (starts(name, "Panel")) {
    return framePiece(cr, a, name.substr(5), kPanelBack, kPanelEdge);
  } else if (starts(name, "Box")) {
    return framePiece(cr, a, name.substr(3), kBoxBack, kBoxEdge);
  } else {
    return starts(name, "Button") && buttonPiece(cr, a, name);
  }
  return true;
}

// Pictures of buttons, marks and parts; false for a name it has no look for.
bool paintIcon(cairo_t* cr, const Area& a, const std::string& name) {
  struct ButtonGlyph {
    const char* prefix;
    void (*draw)(cairo_t*, const Area&);
  };
  // Names are matched by prefix, so one entry serves all states of a button: the ending, such as
  // Hover or Disabled, is read by buttonFace and glyphColour. The lambdas capture nothing, which
  // lets them be stored as plain function pointers.
  static const ButtonGlyph kButtons[] = {
      {"BtnGetMic", [](cairo_t* c, const Area& g) { microphone(c, g); }},
      {"BtnOffMic",
       [](cairo_t* c, const Area& g) {
         microphone(c, g);
         strikeThrough(c, g);
       }},
      {"BtnSmallSound", [](cairo_t* c, const Area& g) { loudspeaker(c, g, true); }},
      {"BtnSmallMute",
       [](cairo_t* c, const Area& g) {
         loudspeaker(c, g, false);
         strikeThrough(c, g);
       }},
      {"BtnSound", [](cairo_t* c, const Area& g) { loudspeaker(c, g, true); }},
      {"BtnMute",
       [](cairo_t* c, const Area& g) {
         loudspeaker(c, g, false);
         strikeThrough(c, g);
       }},
      {"BtnMusic", [](cairo_t* c, const Area& g) { note(c, g); }},
      {"BtnVoiceTrack",
       [](cairo_t* c, const Area& g) {
         note(c, g);
         strikeThrough(c, g);
       }},
      {"BtnSearch", [](cairo_t* c, const Area& g) { magnifier(c, g); }},
      {"BtnClear", [](cairo_t* c, const Area& g) { cross(c, g, 0.3); }},
      {"ImageOpenVideo", [](cairo_t* c, const Area& g) { camera(c, g); }},
      {"ImageCloseVideo",
       [](cairo_t* c, const Area& g) {
         camera(c, g);
         strikeThrough(c, g);
       }},
  };
  for (const ButtonGlyph& b : kButtons) {
    if (!starts(name, b.prefix)) continue;
    // Face, then colour, then glyph: the face leaves its edge colour as the source, and the glyph
    // draws in whatever source is current.
    buttonFace(cr, a, name);
    glyphColour(cr, name);
    b.draw(cr, a);
    return true;
  }
  const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
  if (starts(name, "Face")) {
    face(cr, a, std::atoi(name.c_str() + 4));
  } else if (name == "ImageRoomStatePassword") {
    // A padlock.
    rgba(cr, 0xF0C040);
    cairo_rectangle(cr, a.x + a.w * 0.2, a.y + a.h * 0.45, a.w * 0.6, a.h * 0.45);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.5, a.w / 8));
    // The upper half of a circle, resting on the top edge of the body.
    cairo_arc(cr, cx, a.y + a.h * 0.45, a.w * 0.2, M_PI, 2 * M_PI);
    cairo_stroke(cr);
  } else if (name == "ImageRoomStateClose") {
    rgba(cr, 0xE04040);
    cairo_arc(cr, cx, cy, a.w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    rgba(cr, 0xFFFFFF);
    // cross sets no colour, so it comes out in the white chosen just before.
    cross(cr, a, 0.3);
  } else if (name == "ImageRoomStateVIP") {
    roundedRect(cr, a.x + 0.5, a.y + 2.5, a.w - 1, a.h - 5, 2);
    rgba(cr, 0xE0A020);
    cairo_fill(cr);
    label(cr, Area{a.x + 1, a.y + 3, a.w - 2, a.h - 6}, "V", 1, 1, 1);
  } else if (name == "ImageWoman" || name == "ImageMan") {
    // The gender signs: a circle with a cross below or an arrow up and right.
    const bool woman = name == "ImageWoman";
    rgba(cr, woman ? 0xFF6EB4 : 0x4AA0FF);
    cairo_set_line_width(cr, std::max(1.5, a.w / 9));
    const double r = a.w * 0.22, ox = woman ? cx : a.x + a.w * 0.42, oy = woman ? a.y + a.h * 0.38 : a.y + a.h * 0.58;
    cairo_arc(cr, ox, oy, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (woman) {
      cairo_move_to(cr, cx, oy + r);
      cairo_line_to(cr, cx, a.y + a.h - 1);
      cairo_move_to(cr, cx - r * 0.8, a.y + a.h * 0.8);
      cairo_line_to(cr, cx + r * 0.8, a.y + a.h * 0.8);
    } else {
      cairo_move_to(cr, ox + r * 0.7, oy - r * 0.7);
      cairo_line_to(cr, a.x + a.w - 2, a.y + 2);
      cairo_move_to(cr, a.x + a.w * 0.62, a.y + 2);
      cairo_line_to(cr, a.x + a.w - 2, a.y + 2);
      cairo_line_to(cr, a.x + a.w - 2, a.y + a.h * 0.38);
    }
    cairo_stroke(cr);
  } else if (starts(name, "Message")) {
    // A letter; the second one opened.
    rgba(cr, name == "Message2" ? 0xFFE080 : 0xE8ECF4);
    cairo_rectangle(cr, a.x + a.w * 0.1, a.y + a.h * 0.25, a.w * 0.8, a.h * 0.5);
    cairo_fill(cr);
    rgba(cr, 0x506080);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, a.x + a.w * 0.1, a.y + a.h * 0.25);
    cairo_line_to(cr, cx, cy + a.h * 0.05);
    cairo_line_to(cr, a.x + a.w * 0.9, a.y + a.h * 0.25);
    cairo_stroke(cr);
  } else if (name == "ICursor2") {
    // The caret: a thin upright bar.
    cairo_rectangle(cr, cx - 0.5, a.y, 1, a.h);
    rgba(cr, 0xFFFFFF);
    cairo_fill(cr);
  } else if (name == "Vela1") {
    label(cr, a, "Vela", 0.55, 0.8, 1);
  } else if (name == "FriendList-ButtonHover") {
    // The hovered row: a soft light band.
    cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    rgba(cr, 0x6A9AE0, 0.45);
    cairo_fill(cr);
  } else if (starts(name, "MsgTipsArrow")) {
    // A corner triangle: 1 bottom-left, 2 top-left, 3 bottom-right, 4 top-right.
    const int n = name.back() - '0';
    // Picks the right-angled corner, and the next line points both legs into the area. For number
    // 3 that is the bottom right, with the legs going left and up.
    const double x = (n <= 2) ? a.x : a.x + a.w, y = (n % 2) ? a.y + a.h : a.y;
    const double dx = (n <= 2) ? a.w : -a.w, dy = (n % 2) ? -a.h : a.h;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + dx, y);
    cairo_line_to(cr, x, y + dy);
    cairo_close_path(cr);
    rgba(cr, 0x1A2A48, 0.95);
    cairo_fill(cr);
  } else if (name == "MsgTipsBack") {
    // The tip's back: dark blue, stretched over the panel.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, a.y, 0, a.y + a.h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.14, 0.22, 0.38, 0.96);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.06, 0.1, 0.2, 0.96);
    cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  } else if (starts(name, "hair") || starts(name, "coat") || starts(name, "pants") || starts(name, "shoes")) {
    // Splits the name at its first digit, so "pants12" becomes the kind "pants" and variant 12.
    // Without a digit there is no variant, and the name counts as unknown.
    const size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos) return false;
    avatarPart(cr, a, name.substr(0, digits), std::atoi(name.c_str() + digits));
  } else {
    return false;
  }
  return true;
}

// False for a name without a look of its own.
bool paint(cairo_t* cr, const Area& a, const std::string& name) {
  // A clip can only be narrowed, so the state is saved here and restored on both ways out. Without
  // that, the clip of the first image would stay in force for the next.
  cairo_save(cr);
  // The bodies stretched over whole windows are painted two pixels beyond their area: the
  // texture's filtering would blend their edges with the neighbours' far into the window.
  const double margin = name == "PanelBack" || name == "BoxBack" || name == "PanelTitle" ? 2 : 0;
  cairo_rectangle(cr, a.x - margin, a.y - margin, a.w + 2 * margin, a.h + 2 * margin);
  // Several looks draw far more than their piece, such as whole bars and frames, and this clip is
  // what keeps them off the neighbouring images.
  cairo_clip(cr);
  const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
  // ImageWaveMove shares the prefix but is no bar piece; it is left for its own branch further
  // down.
  if (starts(name, "ImageWave") && name != "ImageWaveMove") {
    barPiece(cr, a, name, name.back() - '0');
  } else if (name == "ImageSongTime") {
    roundedRect(cr, a.x, a.y + 1, a.w, a.h - 2, 2);
    cairo_set_source_rgba(cr, 0.45, 0.8, 1.0, 0.9);
    cairo_fill(cr);
  } else if (name == "ImageSongCursor" || name == "ImageSentenceLine") {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, a.y, 0, a.y + a.h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.1);
    cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  } else if (starts(name, "ImageCursor")) {
    // Blue is the colour for any cursor name other than the two tested next. ImageCursorRed and
    // ImageCursorGreen replace all three parts.
    double r = 0.3, g = 0.5, b = 1.0;
    if (name == "ImageCursorRed") r = 1.0, g = 0.25, b = 0.25;
    if (name == "ImageCursorGreen") r = 0.3, g = 0.9, b = 0.35;
    cairo_arc(cr, cx, cy, a.w / 2 - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, r, g, b, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else if (name == "ImageWaveMove") {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, a.w / 2);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.7, 0.1, 0);
    cairo_arc(cr, cx, cy, a.w / 2, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  } else if (name == "ImageLyricCursor") {
    cairo_move_to(cr, a.x + 2, a.y + 2);
    cairo_line_to(cr, a.x + a.w - 2, a.y + 2);
    cairo_line_to(cr, cx, a.y + a.h * 0.6);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0.85, 0.2, 1);
    cairo_fill(cr);
  } else if (starts(name, "ImageEffectVela")) {
    // 15 is the length of "ImageEffectVela", so the number after it becomes the frame.
    sparkle(cr, a, std::atoi(name.c_str() + 15));
  } else if (name == "ImageSongWord") {
    roundedRect(cr, a.x + 0.5, a.y + 0.5, a.w - 1, a.h - 1, 8);
    cairo_set_source_rgba(cr, 0.05, 0.08, 0.2, 0.7);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.5, 0.7, 1.0, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else if (starts(name, "Signal")) {
    // Three rising bars, lit from the left: one, two or all three.
    const int lit = starts(name, "SignalPiano") ? 1 : starts(name, "SignalMezzo") ? 2 : 3;
    for (int i = 0; i < 3; ++i) {
      // The bars stand on the bottom edge at a third, two thirds and the full height. In an area
      // 22 wide each gets a slot of 6, of which 4 are bar and 2 are gap.
      const double h = a.h * (i + 1) / 3.0;
      cairo_rectangle(cr, a.x + 2 + i * (a.w - 4) / 3.0, a.y + a.h - h, (a.w - 4) / 3.0 - 2, h);
      if (i < lit)
        cairo_set_source_rgba(cr, 0.3, 0.9, 0.4, 1);
      else
        cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 0.6);
      cairo_fill(cr);
    }
  } else if (starts(name, "Grade") || starts(name, "ImageNumber")) {
    // Only the last character is drawn, so "ImageNumber7" shows 7.
    label(cr, a, name.substr(name.size() - 1), 1, 0.85, 0.3);
  } else if (starts(name, "ImageBalanceLevel")) {
    // The 17 characters of "ImageBalanceLevel" are cut off and all the rest is drawn, so a level
    // of two digits shows whole.
    label(cr, a, name.substr(17), 1, 0.6, 0.1);
  } else if (name == "ImageMiss" || name == "ImagePoor" || name == "ImageGood" || name == "ImageGreat" ||
             name == "ImagePerfect") {
    label(cr, a, name.substr(5), 1, 0.9, 0.4);
  } else if (name == "ImageBeauty") {
    // A pink heart.
    cairo_move_to(cr, cx, a.y + a.h - 1);
    // Two mirrored curves, from the tip at the bottom to the notch and back. Their control points
    // lie partly outside the area, but those only pull the curve.
    cairo_curve_to(cr, a.x - 2, cy, a.x + 3, a.y - 2, cx, a.y + a.h * 0.3);
    cairo_curve_to(cr, a.x + a.w - 3, a.y - 2, a.x + a.w + 2, cy, cx, a.y + a.h - 1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0.43, 0.78, 1);
    cairo_fill(cr);
  } else if (name == "ImageImperial") {
    crown(cr, a, 1, 0, 1);
  } else if (name == "ImageSuper") {
    crown(cr, a, 0.8, 0.5, 0.2);
  } else if (name == "ImagePurple") {
    crown(cr, a, 0.5, 0, 0.5);
  } else if (name == "ImageRed") {
    crown(cr, a, 1, 0, 0);
  } else if (name == "ImageVIP") {
    roundedRect(cr, a.x + 0.5, a.y + 1.5, a.w - 1, a.h - 3, 3);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_fill(cr);
    label(cr, Area{a.x + 1, a.y + 3, a.w - 2, a.h - 6}, "VIP", 1, 1, 1);
  } else if (name.size() == 2 && name[0] == 'L' && name[1] >= '0' && name[1] <= '9') {
    label(cr, a, name.substr(1), 1, 0.85, 0.2);
  } else if (name == "ImageSpeakerAll") {
    speaker(cr, a, 1, 0.55, 0.1);
  } else if (name == "ImageSpeakerLobby") {
    speaker(cr, a, 0.3, 0.6, 1);
  } else if (starts(name, "stage")) {
    stagePreview(cr, a, std::atoi(name.c_str() + 5));
  } else if (name == "FrameBottom") {
    // An up-and-down arrow.
    cairo_move_to(cr, a.x + a.w / 2, a.y + 1);
    cairo_line_to(cr, a.x + a.w - 3, a.y + a.h / 2 - 1);
    cairo_line_to(cr, a.x + 3, a.y + a.h / 2 - 1);
    cairo_close_path(cr);
    cairo_move_to(cr, a.x + a.w / 2, a.y + a.h - 1);
    cairo_line_to(cr, a.x + a.w - 3, a.y + a.h / 2 + 1);
    cairo_line_to(cr, a.x + 3, a.y + a.h / 2 + 1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
  } else if (name == "ImageSelectionBrush") {
    // A white brush: the lists tint it with their selection colour.
    cairo_rectangle(cr, a.x, a.y, a.w, a.h);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
  } else if (!paintLook(cr, a, name) && !paintIcon(cr, a, name)) {
    // Neither paintLook nor paintIcon knew the name. The saved state has to be popped here as
    // well, before main goes on to the next image.
    cairo_restore(cr);
    return false;
  }
  cairo_restore(cr);
  return true;
}

}  // namespace

// Returns 0 when the picture was written, 1 when reading, painting or writing failed, and 2 for a
// wrong call. A splash number below 1, or one that isn't a number, becomes 1, as paintSplash
// needs.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--splash") return paintSplash(std::max(1, std::atoi(argv[2])), argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <imageset> <png>\n", argv[0]);
    return 2;
  }
  TiXmlDocument doc;
  if (!Co::loadXmlFile(argv[1], doc) || !doc.RootElement()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  // Starting at 1 gives an imageset without images a picture of one pixel instead of an empty
  // surface.
  int width = 1, height = 1;
  for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
    // A missing attribute leaves its variable untouched, so it counts as 0.
    int x = 0, y = 0, w = 0, h = 0;
    e->QueryIntAttribute("xPos", &x);
    e->QueryIntAttribute("yPos", &y);
    e->QueryIntAttribute("width", &w);
    e->QueryIntAttribute("height", &h);
    // The picture has to hold the farthest right and bottom edges: an image at x 200 and 100 wide
    // asks for 300, which the doubling below turns into 512.
    width = std::max(width, x + w);
    height = std::max(height, y + h);
  }
  // Textures in powers of two.
  int tw = 1, th = 1;
  while (tw < width) tw *= 2;
  while (th < height) th *= 2;
  // A new ARGB surface starts fully transparent, so the gaps between images stay clear.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
  cairo_t* cr = cairo_create(surface);
  // Every image gets a look of its own: a plain white square reads as a missing picture.
  bool unknown = false;
  for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
    int x = 0, y = 0, w = 0, h = 0;
    e->QueryIntAttribute("xPos", &x);
    e->QueryIntAttribute("yPos", &y);
    e->QueryIntAttribute("width", &w);
    e->QueryIntAttribute("height", &h);
    const char* name = e->Attribute("name");
    // Images without a name or a size are passed over and don't count as unknown.
    if (name && w > 0 && h > 0 && !paint(cr, Area{double(x), double(y), double(w), double(h)}, name)) {
      std::fprintf(stderr, "%s: no look for the image %s of %s\n", argv[0], name, argv[1]);
      // The loop goes on after an unknown name, so one run lists all of them.
      unknown = true;
    }
  }
  cairo_destroy(cr);
  // With an unknown name nothing is written, and an older picture at that path stays as it was.
  // The status is set to success only to skip the write message; the last line still returns 1.
  const cairo_status_t status = unknown ? CAIRO_STATUS_SUCCESS : cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], cairo_status_to_string(status));
    return 1;
  }
  return unknown ? 1 : 0;
}
