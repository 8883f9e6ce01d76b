// Paints the eight pictures of the grade view into a folder:
//   meterpane_painter <folder>          the pictures of the delivered view
//   meterpane_painter <folder> solid    one opaque colour per picture, for pixel tests
// Grade pictures of levels 1 to 3 are 153 x 76, those of levels 4 and 5 153 x 222,
// the shapes the view draws them in.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Picture {
  const char* file;
  int width, height;
  unsigned solid;  // 0xRRGGBB of the solid form
};

// The order of the view's pictures; the solid colours are what the tests expect.
const Picture kPictures[] = {
    {"miss.png", 153, 76, 0xff0000},   {"Poor.png", 153, 76, 0x00ff00},     {"Good.png", 153, 76, 0x0000ff},
    {"Great.png", 153, 222, 0xffff00}, {"Perfect.png", 153, 222, 0x00ffff}, {"Star.png", 32, 32, 0xff00ff},
    {"Logo.png", 64, 64, 0xff8000},    {"ScoreBar.png", 16, 256, 0x0080ff},
};

void rgb(cairo_t* cr, unsigned c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    const double r = (i % 2) ? inner : outer;
    const double a = -M_PI / 2 + i * M_PI / points;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// A word centred at (cx, cy), filled white over a dark outline.
void word(cairo_t* cr, const char* text, double cx, double cy, double size, unsigned outline) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text);
  rgb(cr, outline);
  cairo_set_line_width(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  rgb(cr, 0xffffff);
  cairo_fill(cr);
}

// A grade: a rounded plate in the level's colour with its word; the two best
// levels add a burst above the plate.
void grade(cairo_t* cr, const Picture& p, const char* text, unsigned top, unsigned bottom, bool burst) {
  const double plateY = p.height - 76;
  if (burst) {
    const double cx = p.width / 2.0, cy = plateY / 2 + 8, r = plateY / 2 + 4;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.9, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.5, ((top >> 16) & 0xff) / 255.0, ((top >> 8) & 0xff) / 255.0,
                                      (top & 0xff) / 255.0, 0.8);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    star(cr, cx, cy, r, r * 0.45, 12);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    star(cr, cx, cy, r * 0.55, r * 0.22, 5);
    rgb(cr, 0xffffff, 0.95);
    cairo_fill(cr);
  }
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, plateY, 0, p.height);
  cairo_pattern_add_color_stop_rgb(fill, 0, ((top >> 16) & 0xff) / 255.0, ((top >> 8) & 0xff) / 255.0,
                                   (top & 0xff) / 255.0);
  cairo_pattern_add_color_stop_rgb(fill, 1, ((bottom >> 16) & 0xff) / 255.0, ((bottom >> 8) & 0xff) / 255.0,
                                   (bottom & 0xff) / 255.0);
  roundedRect(cr, 3, plateY + 3, p.width - 6, 70, 18);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  rgb(cr, 0xffffff, 0.85);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  word(cr, text, p.width / 2.0, plateY + 38, std::strlen(text) > 5 ? 28 : 34, bottom);
}

void paint(cairo_t* cr, const Picture& p, int index) {
  switch (index) {
    case 0: grade(cr, p, "MISS", 0x9a9a9a, 0x404040, false); break;
    case 1: grade(cr, p, "POOR", 0x6aa0ff, 0x1a3c8c, false); break;
    case 2: grade(cr, p, "GOOD", 0x7be07b, 0x1d7a2a, false); break;
    case 3: grade(cr, p, "GREAT", 0xffb347, 0xb3470b, true); break;
    case 4: grade(cr, p, "PERFECT", 0xffe34d, 0xc27c00, true); break;
    case 5: {
      star(cr, 16, 17, 15, 6.5, 5);
      cairo_pattern_t* g = cairo_pattern_create_radial(16, 14, 1, 16, 16, 16);
      cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.8);
      cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.72, 0.05);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      rgb(cr, 0x8a4b00);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      break;
    }
    case 6: {
      // A disc with two beamed notes.
      cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 64);
      cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.35, 0.6);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.1, 0.55);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      rgb(cr, 0xffffff, 0.9);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      rgb(cr, 0xffffff);
      cairo_arc(cr, 22, 43, 6, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, 42, 39, 6, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_rectangle(cr, 26, 16, 3, 27);
      cairo_rectangle(cr, 46, 12, 3, 27);
      cairo_fill(cr);
      cairo_move_to(cr, 26, 16);
      cairo_line_to(cr, 49, 12);
      cairo_line_to(cr, 49, 18);
      cairo_line_to(cr, 26, 22);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    default: {
      // The score bar: red at the top, yellow, green at the bottom.
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, p.height);
      cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.15, 0.1);
      cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 0.9, 0.1);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.85, 0.3);
      cairo_rectangle(cr, 0, 0, p.width, p.height);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      cairo_pattern_t* shine = cairo_pattern_create_linear(0, 0, p.width, 0);
      cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0);
      cairo_pattern_add_color_stop_rgba(shine, 0.35, 1, 1, 1, 0.45);
      cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
      cairo_rectangle(cr, 0, 0, p.width, p.height);
      cairo_set_source(cr, shine);
      cairo_fill(cr);
      cairo_pattern_destroy(shine);
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "solid") != 0)) {
    std::fprintf(stderr, "usage: %s <folder> [solid]\n", argv[0]);
    return 2;
  }
  const bool solid = argc == 3;
  int index = 0;
  for (const Picture& p : kPictures) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_t* cr = cairo_create(surface);
    if (solid) {
      rgb(cr, p.solid);
      cairo_paint(cr);
    } else {
      paint(cr, p, index);
    }
    cairo_destroy(cr);
    const std::string path = std::string(argv[1]) + "/" + p.file;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), cairo_status_to_string(status));
      return 1;
    }
    ++index;
  }
  return 0;
}
