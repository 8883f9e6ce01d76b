/*
 * Draws one icon for each entry of kColours and writes them as PNG files into the room icon
 * folder. The folder comes from the media table, so that table must load first. Names and colours
 * are paired by index.
 */
#include "velacontent/RoomIcons.h"

#include "velacontent/CairoPng.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "lumora/frame/CFrameMedia.h"
#include "velacontent/Files.h"

namespace velacontent {

namespace {

// The length of this list sets how many icons there are; roomIconNames and writeRoomIcons both
// follow it.
const uint32_t kColours[] = {0xE04060, 0x3080E0, 0x30B070, 0xE0A020};

void rgb(cairo_t* cr, uint32_t c, double scale) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0 * scale, ((c >> 8) & 0xFF) / 255.0 * scale,
                       (c & 0xFF) / 255.0 * scale);
}

std::string drawIcon(uint32_t colour) {
  const double s = kRoomIconSize;
  return drawPng(kRoomIconSize, [&](cairo_t* cr) {
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgb(ground, 0, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                     (colour & 0xFF) / 255.0);
    // Dividing by 510 instead of 255 halves each channel, so the ground darkens to half brightness
    // at the bottom.
    cairo_pattern_add_color_stop_rgb(ground, 1, ((colour >> 16) & 0xFF) / 510.0, ((colour >> 8) & 0xFF) / 510.0,
                                     (colour & 0xFF) / 510.0);
    const double r = 10;
    cairo_new_sub_path(cr);
    // Four quarter arcs, joined by the lines cairo adds between them, make a rounded square. The
    // inset of 2 leaves room for the border, whose 2-wide line reaches 1 beyond the path.
    cairo_arc(cr, s - r - 2, r + 2, r, -M_PI / 2, 0);
    cairo_arc(cr, s - r - 2, s - r - 2, r, 0, M_PI / 2);
    cairo_arc(cr, r + 2, s - r - 2, r, M_PI / 2, M_PI);
    cairo_arc(cr, r + 2, r + 2, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source(cr, ground);
    // The path is kept because the border is stroked along it next.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can go.
    cairo_pattern_destroy(ground);
    rgb(cr, colour, 0.4);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Two joined quavers.
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (double x : {22.0, 42.0}) {
      // The scale turns the circle into an ellipse 6.5 wide to each side; restoring before the
      // fill leaves the path as it is.
      cairo_save(cr);
      cairo_translate(cr, x, x == 22.0 ? 44 : 40);
      cairo_scale(cr, 1.3, 1);
      cairo_arc(cr, 0, 0, 5, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_fill(cr);
      // The stem overlaps the right edge of its head: for x = 22 it spans 26.5 to 29, while the
      // head reaches 28.5.
      cairo_rectangle(cr, x + 4.5, x == 22.0 ? 16 : 12, 2.5, 28);
      cairo_fill(cr);
    }
    cairo_move_to(cr, 26.5, 16);
    cairo_line_to(cr, 49, 12);
    cairo_line_to(cr, 49, 18);
    cairo_line_to(cr, 26.5, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

}  // namespace

const std::vector<std::string>& roomIconNames() {
  // Built once, on the first call: roomicon1.png to roomicon4.png for the four colours.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (size_t i = 0; i < sizeof(kColours) / sizeof(kColours[0]); ++i)
      out.push_back("roomicon" + std::to_string(i + 1) + ".png");
    return out;
  }();
  return names;
}

bool writeRoomIcons(const std::string& mediaFolder, std::string& error) {
  const CFrameMedia media(mediaFolder + "/../bin/release");
  if (!media.loaded()) {
    error = "no media table in " + mediaFolder + "/Sonara";
    return false;
  }
  const std::string folder = media.path(CFrameMedia::DirRoomIcon);
  std::error_code ec;
  // The error code is not looked at here; if the folder is missing, writing the first icon reports
  // it.
  std::filesystem::create_directories(folder, ec);
  for (size_t i = 0; i < roomIconNames().size(); ++i) {
    const std::string png = drawIcon(kColours[i]);
    const std::string path = folder + "/" + roomIconNames()[i];
    if (png.empty() || !writeFile(path, png)) {
      error = "cannot write the room icon " + path;
      return false;
    }
  }
  return true;
}

}  // namespace velacontent
