#include "velacontent/GoodsPicture.h"

#include <cairo.h>

#include <cmath>

namespace velacontent {

namespace {

struct Rgb {
  double r, g, b;
};

Rgb rgb(uint32_t c) { return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0}; }

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& p : points) {
    if (first)
      cairo_move_to(cr, p.first, p.second);
    else
      cairo_line_to(cr, p.first, p.second);
    first = false;
  }
  cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The outline of the shape, in picture coordinates (80 x 80).
void shapePath(cairo_t* cr, Shape shape) {
  switch (shape) {
    case Shape::Hair:
      cairo_arc(cr, 40, 42, 26, M_PI, 2 * M_PI);
      polygon(cr, {{14, 42}, {22, 64}, {26, 46}, {54, 46}, {58, 64}, {66, 42}});
      break;
    case Shape::Top:
      polygon(cr, {{26, 12}, {54, 12}, {74, 28}, {64, 38}, {58, 32}, {58, 70}, {22, 70}, {22, 32}, {16, 38}, {6, 28}});
      break;
    case Shape::Dress: polygon(cr, {{30, 10}, {50, 10}, {54, 30}, {70, 72}, {10, 72}, {26, 30}}); break;
    case Shape::Trousers: polygon(cr, {{20, 8}, {60, 8}, {66, 74}, {46, 74}, {40, 30}, {34, 74}, {14, 74}}); break;
    case Shape::Skirt: polygon(cr, {{26, 16}, {54, 16}, {72, 62}, {8, 62}}); break;
    case Shape::Shoes: polygon(cr, {{10, 34}, {30, 34}, {36, 46}, {70, 52}, {72, 62}, {10, 62}}); break;
    case Shape::Speaker: polygon(cr, {{10, 32}, {24, 32}, {66, 12}, {66, 68}, {24, 48}, {10, 48}}); break;
    case Shape::Card: roundedRect(cr, 6, 18, 68, 44, 6); break;
    case Shape::Flower:
      for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / 5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 40 + 14 * std::cos(a), 34 + 14 * std::sin(a), 11, 0, 2 * M_PI);
      }
      polygon(cr, {{38, 40}, {42, 40}, {42, 76}, {38, 76}});
      break;
    case Shape::Heart:
      cairo_move_to(cr, 40, 70);
      cairo_curve_to(cr, 4, 44, 14, 6, 40, 24);
      cairo_curve_to(cr, 66, 6, 76, 44, 40, 70);
      cairo_close_path(cr);
      break;
    case Shape::Star:
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 14.0 : 34.0;
        if (i == 0)
          cairo_move_to(cr, 40 + r * std::cos(a), 42 + r * std::sin(a));
        else
          cairo_line_to(cr, 40 + r * std::cos(a), 42 + r * std::sin(a));
      }
      cairo_close_path(cr);
      break;
  }
}

std::string paint(uint32_t colour, Shape shape, bool star) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPictureSize, kPictureSize);
  cairo_t* cr = cairo_create(s);
  const Rgb c = rgb(colour);
  // A soft round ground keeps light goods visible on light windows.
  cairo_arc(cr, 40, 40, 38, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0.2, 0.2, 0.3, 0.35);
  cairo_fill(cr);
  shapePath(cr, shape);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, c.r * 0.5, c.g * 0.5, c.b * 0.5);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  if (star) {
    // A star for VIP goods.
    cairo_set_source_rgb(cr, 1.0, 0.9, 0.3);
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5;
      const double r = i % 2 ? 5.0 : 12.0;
      const double x = 40 + r * std::cos(a), y = 40 + r * std::sin(a);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::string png;
  const cairo_status_t rc = cairo_surface_write_to_png_stream(
      s,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  return rc == CAIRO_STATUS_SUCCESS ? png : std::string();
}

}  // namespace

std::string drawGoodPicture(const Good& good) {
  return paint(good.colour, good.shape, good.shape == Shape::Card || good.vip);
}

std::string drawGiftPicture(const Gift& gift) { return paint(gift.colour, gift.shape, false); }

}  // namespace velacontent
