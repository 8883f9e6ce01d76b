/*
 * Draws the shop pictures of goods and gifts as PNG bytes. The shape decides which part of a body
 * is drawn as a plain backdrop; over it come the item's outline filled in its colour, a face's
 * features and, for VIP goods and cards, a star. The path helpers only add outlines to the cairo
 * context, while paint() sets the colours and fills or strokes, which also empties the path for
 * the next layer. Coordinates are fixed to a square of 80 by 80.
 */
#include "velacontent/GoodsPicture.h"

#include "velacontent/CairoPng.h"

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
  // Without it cairo_arc would draw a line from the current point to the first corner. The arcs
  // then run clockwise from the top right, as y grows downwards, and cairo joins them with the
  // straight sides. r must be at most half of the shorter side.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  // Save and restore limit the stretching to the path: the later stroke keeps an even line width.
  // Neither radius may be 0, as cairo rejects a scale that cannot be inverted.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// The part of a body an item is shown on, in picture coordinates (80 x 80).
enum class Frame { None, Head, Torso, Legs, Feet, Hands };

Frame frameOf(Shape shape) {
  switch (shape) {
    case Shape::Hair:
    case Shape::Cap:
    case Shape::SunHat:
    case Shape::TopHat:
    case Shape::Beanie:
    case Shape::Face: return Frame::Head;
    case Shape::Top:
    case Shape::Dress: return Frame::Torso;
    case Shape::Trousers:
    case Shape::Skirt: return Frame::Legs;
    case Shape::Shoes: return Frame::Feet;
    case Shape::Gloves: return Frame::Hands;
    // Things that are not worn, such as gifts, speakers and cards, have no body behind them.
    default: return Frame::None;
  }
}

// The body's outline behind the item: a head on shoulders, a torso with arms, the legs
// from the waist, the shins with the feet, the forearms with the hands.
void silhouettePath(cairo_t* cr, Frame frame) {
  // Outlines that overlap are filled together. They run clockwise, so cairo's default winding rule
  // fills the overlaps too; one turned the other way would cut a hole where it overlaps.
  switch (frame) {
    case Frame::Head:
      ellipse(cr, 40, 40, 15, 18);
      polygon(cr, {{34, 52}, {46, 52}, {47, 64}, {33, 64}});
      cairo_new_sub_path(cr);
      cairo_move_to(cr, 14, 80);
      cairo_curve_to(cr, 16, 68, 24, 62, 34, 61);
      cairo_line_to(cr, 46, 61);
      cairo_curve_to(cr, 56, 62, 64, 68, 66, 80);
      cairo_close_path(cr);
      break;
    case Frame::Torso:
      ellipse(cr, 40, 2, 9, 10);
      polygon(cr, {{36, 8}, {44, 8}, {45, 14}, {35, 14}});
      polygon(cr, {{18, 14},
                   {62, 14},
                   {70, 20},
                   {74, 60},
                   {66, 62},
                   {62, 30},
                   {58, 66},
                   {60, 80},
                   {20, 80},
                   {22, 66},
                   {18, 30},
                   {14, 62},
                   {6, 60},
                   {10, 20}});
      break;
    case Frame::Legs:
      polygon(cr, {{22, 0}, {58, 0}, {60, 16}, {56, 76}, {44, 78}, {42, 26}, {38, 26}, {36, 78}, {24, 76}, {20, 16}});
      break;
    case Frame::Feet:
      polygon(cr, {{20, 0}, {34, 0}, {33, 52}, {19, 52}});
      polygon(cr, {{46, 0}, {60, 0}, {61, 52}, {47, 52}});
      break;
    case Frame::Hands:
      for (double x : {22.0, 58.0}) {
        polygon(cr, {{x - 8, 0}, {x + 8, 0}, {x + 7, 40}, {x - 7, 40}});
        // The hand begins at 39, just above the end of the forearm at 40, so no gap shows.
        ellipse(cr, x, 54, 10, 15);
      }
      break;
    case Frame::None: break;
  }
}

// The outline of the item, where the silhouette wears it, or of the thing itself.
void shapePath(cairo_t* cr, Shape shape) {
  switch (shape) {
    case Shape::Hair:
      // From pi to 2 pi an arc is the upper half circle, since y grows downwards.
      cairo_arc(cr, 40, 38, 18, M_PI, 2 * M_PI);
      polygon(cr, {{22, 38}, {20, 62}, {28, 56}, {27, 34}, {53, 34}, {52, 56}, {60, 62}, {58, 38}});
      break;
    case Shape::Cap:
      cairo_arc(cr, 40, 34, 19, M_PI, 2 * M_PI);
      cairo_close_path(cr);
      polygon(cr, {{36, 29}, {68, 29}, {70, 35}, {36, 36}});
      break;
    case Shape::SunHat:
      ellipse(cr, 40, 28, 28, 6);
      // The brim leaves a current point; without a new subpath a line would run from it to the
      // crown.
      cairo_new_sub_path(cr);
      cairo_arc(cr, 40, 26, 16, M_PI, 2 * M_PI);
      cairo_close_path(cr);
      break;
    case Shape::TopHat:
      polygon(cr, {{27, 7}, {53, 7}, {52, 26}, {28, 26}});
      ellipse(cr, 40, 27, 24, 5);
      break;
    case Shape::Beanie:
      cairo_arc(cr, 40, 34, 17, M_PI, 2 * M_PI);
      polygon(cr, {{22, 34}, {58, 34}, {58, 40}, {22, 40}});
      ellipse(cr, 40, 14, 6, 6);
      break;
    case Shape::Face: ellipse(cr, 40, 40, 17, 20); break;
    case Shape::Top:
      polygon(cr, {{32, 12},
                   {48, 12},
                   {64, 15},
                   {72, 34},
                   {62, 38},
                   {60, 30},
                   {59, 62},
                   {21, 62},
                   {20, 30},
                   {18, 38},
                   {8, 34},
                   {16, 15}});
      break;
    case Shape::Dress:
      polygon(cr, {{32, 12}, {48, 12}, {60, 16}, {58, 42}, {72, 78}, {8, 78}, {22, 42}, {20, 16}});
      break;
    case Shape::Trousers:
      polygon(cr, {{20, 8}, {60, 8}, {62, 22}, {58, 66}, {43, 68}, {41, 32}, {39, 32}, {37, 68}, {22, 66}, {18, 22}});
      break;
    case Shape::Skirt: polygon(cr, {{21, 2}, {59, 2}, {72, 50}, {8, 50}}); break;
    case Shape::Shoes:
      for (double x : {26.0, 54.0}) {
        // Toes point outwards: the left shoe runs from 10 at the toe to 38 at the heel, the right
        // one from 70 to 42.
        const double s = x < 40 ? -1 : 1;
        polygon(cr, {{x - 9, 46},
                     {x + 9, 46},
                     {x + 10 + s * 3, 58},
                     {x + s * 16, 66},
                     {x + s * 16, 74},
                     {x - s * 12, 74},
                     {x - s * 11, 56}});
      }
      break;
    case Shape::Gloves:
      for (double x : {22.0, 58.0}) {
        ellipse(cr, x, 55, 11, 16);
        polygon(cr, {{x - 9, 26}, {x + 9, 26}, {x + 10, 44}, {x - 10, 44}});
      }
      break;
    case Shape::Speaker: polygon(cr, {{10, 32}, {24, 32}, {66, 12}, {66, 68}, {24, 48}, {10, 48}}); break;
    case Shape::Card: roundedRect(cr, 6, 18, 68, 44, 6); break;
    case Shape::Flower:
      for (int i = 0; i < 5; ++i) {
        // Petals sit 72 degrees apart, the first straight up at (40, 20). They end 3 short of the
        // middle, which leaves a small opening there.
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
        // Tips at radius 34 and notches at 14 take turns every 36 degrees, starting with the top
        // tip at (40, 8).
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

// The eyes and the mouth of a face item.
void facePath(cairo_t* cr) {
  for (double x : {33.0, 47.0}) ellipse(cr, x, 37, 2.5, 3);
  cairo_new_sub_path(cr);
  // The lower part of a circle, open at the top: a smile.
  cairo_arc(cr, 40, 45, 6, 0.2 * M_PI, 0.8 * M_PI);
}

std::string paint(uint32_t colour, Shape shape, bool star) {
  return drawPng(kPictureSize, [&](cairo_t* cr) {
    const Rgb c = rgb(colour);
    const Frame frame = frameOf(shape);
    if (frame == Frame::Head) {
      // The head near: a little larger and lower in the square, hats still whole.
      cairo_translate(cr, 40, 46);
      // cairo applies the last transformation first: points move by -40, grow 1.4 times and land
      // around (40, 46). The sun hat's brim from 12 to 68 then spans 0.8 to 79.2. The scale stays
      // in force to the end, so the VIP star and the line widths grow too: 2.0 becomes 2.8.
      cairo_scale(cr, 1.4, 1.4);
      cairo_translate(cr, -40, -40);
    }
    if (frame != Frame::None) {
      const Rgb body = rgb(kSilhouetteColour);
      silhouettePath(cr, frame);
      cairo_set_source_rgb(cr, body.r, body.g, body.b);
      cairo_fill(cr);
    }
    shapePath(cr, shape);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    // Keeps the path for the outline below; a plain fill would clear it.
    cairo_fill_preserve(cr);
    // Half of each channel gives the darker edge: 0xC82828 is edged in 0x641414.
    cairo_set_source_rgb(cr, c.r * 0.5, c.g * 0.5, c.b * 0.5);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    if (shape == Shape::Face) {
      facePath(cr);
      cairo_set_source_rgb(cr, 0.25, 0.15, 0.1);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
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
  });
}

}  // namespace

std::string drawGoodPicture(const Good& good) {
  // Cards carry the star whatever their vip value.
  return paint(good.colour, good.shape, good.shape == Shape::Card || good.vip);
}

std::string drawGiftPicture(const Gift& gift) { return paint(gift.colour, gift.shape, false); }

}  // namespace velacontent
