// Paints the launcher's pictures as PNG files into the folder given: the background
// (pure white outside its rounded body, which the window's shape leaves out), the
// buttons in their four states, the check box and the progress pictures.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Each channel runs from 0 to 1, the range cairo takes, not from 0 to 255.
struct Rgb {
  double r, g, b;
};

// Takes over the surface and releases it whether or not the write succeeds, so a caller must not
// use it afterwards. Callers destroy their drawing context first, because a context holds a
// reference of its own to the surface.
bool save(cairo_surface_t* surface, const std::string& path) {
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  cairo_surface_destroy(surface);
  return ok;
}

// Only builds the path; the caller fills or strokes it. Cairo's y axis points down, so -M_PI / 2
// is the top and the arcs run clockwise from the top right corner, with cairo joining them by
// straight lines. For the background the first arc has its centre at (791, 24) and goes from (791,
// 0) to (815, 24).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without this, a current point left by earlier drawing would be joined to the first arc by a
  // line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool background(const std::string& folder) {
  const int w = 815, h = 600;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  // White has to be painted over everything first, since the rounded fill leaves the four corners
  // untouched.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // No antialiasing: the edge has no pixels between white and the body.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  roundedRect(cr, 0, 0, w, h, 24);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.10, 0.12, 0.30);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.02, 0.03, 0.10);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  // Gives up only this function's reference; the context keeps its own while the pattern is its
  // source.
  cairo_pattern_destroy(body);
  // The title band and the frame of the page.
  cairo_set_source_rgb(cr, 0.25, 0.10, 0.40);
  cairo_rectangle(cr, 30, 40, 755, 100);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.60, 0.50, 0.90);
  cairo_set_line_width(cr, 2);
  // A stroke lies half on each side of its path, so with width 2 the left edge covers x from 40 to
  // 42.
  cairo_rectangle(cr, 41, 163, 769, 333);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.95, 0.85, 0.30);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 40);
  // The point is the left end of the baseline, not the top of the letters; 105 puts the text
  // inside the band from y 40 to 140.
  cairo_move_to(cr, 60, 105);
  cairo_show_text(cr, "Vivra");
  cairo_destroy(cr);
  return save(s, folder + "background.png");
}

// One picture of a button: a rounded face with a mark, or with its word when it has one.
bool face(const std::string& path, int w, int h, Rgb fill, Rgb mark, int kind, const char* word) {
  // A new ARGB32 surface is fully transparent, so the corners outside the rounded face stay clear.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // The half pixel puts the 1 wide outline exactly on whole pixels, from 0 to 1 at the left edge,
  // instead of smearing it over two. The radius is a quarter of the height: 5 for 20 and 9 for 36.
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 4.0);
  cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
  // Keeps the path, which the outline below strokes again.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, mark.r, mark.g, mark.b);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  // A word takes precedence over kind, so a button with a word gets no drawn mark.
  if (word) {  // the word, centred
    cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.5);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, word, &ext);
    // The bearings are the distance from the origin to the inked box, so they are taken off to
    // centre the ink itself. With w 120, a width of 40 and a bearing of 2 the origin is at 38 and
    // the ink runs from 40 to 80.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing);
    cairo_show_text(cr, word);
  } else if (kind == 0) {  // a cross
    cairo_move_to(cr, w * 0.3, h * 0.3);
    cairo_line_to(cr, w * 0.7, h * 0.7);
    cairo_move_to(cr, w * 0.7, h * 0.3);
    cairo_line_to(cr, w * 0.3, h * 0.7);
    cairo_stroke(cr);
  } else if (kind == 1) {  // a bar
    cairo_move_to(cr, w * 0.3, h * 0.65);
    cairo_line_to(cr, w * 0.7, h * 0.65);
    cairo_stroke(cr);
  } else {  // a band of text lines
    // The lines lie at 0.35, 0.50 and 0.65 of the height. Each move starts a new piece of the same
    // path, so the one stroke after the loop draws all three.
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, w * 0.2, h * (0.35 + 0.15 * i));
      cairo_line_to(cr, w * (kind == 2 ? 0.8 : 0.6), h * (0.35 + 0.15 * i));
    }
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return save(s, path);
}

// Writes four files named after the button and the state, such as closeNormal.png; only the
// colours differ between them.
bool button(const std::string& folder, const char* name, int w, int h, int kind, const char* word = nullptr) {
  const struct {
    const char* state;
    Rgb fill, mark;
  } states[] = {
      {"Normal", {0.20, 0.40, 0.80}, {0.95, 0.95, 0.95}},
      {"Hover", {0.30, 0.55, 0.95}, {1.00, 1.00, 0.70}},
      {"Pushed", {0.10, 0.25, 0.55}, {0.80, 0.80, 0.80}},
      {"Disabled", {0.35, 0.35, 0.35}, {0.60, 0.60, 0.60}},
  };
  bool ok = true;
  // face stands before ok so that it runs even after a failure; the other way round, && would skip
  // the remaining states.
  for (const auto& st : states) ok = face(folder + name + st.state + ".png", w, h, st.fill, st.mark, kind, word) && ok;
  return ok;
}

bool check(const std::string& path, Rgb box, bool ticked) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(s);
  // Leaves a transparent border of one pixel around the 14 by 14 box.
  cairo_rectangle(cr, 1, 1, 14, 14);
  cairo_set_source_rgb(cr, box.r, box.g, box.b);
  cairo_fill(cr);
  if (ticked) {
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 3.5, 8);
    cairo_line_to(cr, 7, 12);
    cairo_line_to(cr, 13, 4);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return save(s, path);
}

bool bar(const std::string& path, Rgb colour) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 463, 20);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_paint(cr);
  cairo_destroy(cr);
  return save(s, path);
}

}  // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 for a wrong number of
// arguments. One failed picture does not stop the others, because each call stands before the &&
// ok.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  // The painters join folder and file name directly, so without the slash "out" would give
  // outbackground.png.
  if (folder.back() != '/') folder += '/';
  bool ok = background(folder);
  ok = button(folder, "close", 20, 20, 0) && ok;
  ok = button(folder, "min", 20, 20, 1) && ok;
  // Cairo takes UTF-8; plain literals of the tree are GBK.
  ok = button(folder, "reg", 120, 36, 2, u8"注册") && ok;
  ok = button(folder, "enter", 120, 36, 3, u8"进入游戏") && ok;
  ok = check(folder + "check0.png", {0.75, 0.75, 0.75}, false) && ok;
  ok = check(folder + "check01.png", {0.95, 0.95, 0.55}, false) && ok;
  ok = check(folder + "check1.png", {0.30, 0.90, 0.30}, true) && ok;
  ok = bar(folder + "progressBk.png", {0.15, 0.15, 0.20}) && ok;
  ok = bar(folder + "progressFh.png", {0.20, 0.80, 0.30}) && ok;
  return ok ? 0 : 1;
}
