/*
 * Draws a square picture in memory with cairo and returns it as PNG bytes, or an empty string when
 * the encoding fails. The caller's callback does the drawing.
 */
#include "velacontent/CairoPng.h"

namespace velacontent {

std::string drawPng(int size, const std::function<void(cairo_t*)>& paint, cairo_format_t format) {
  cairo_surface_t* surface = cairo_image_surface_create(format, size, size);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  std::string png;
  const cairo_status_t rc = cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        // cairo hands over the PNG in pieces, so each is appended.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return rc == CAIRO_STATUS_SUCCESS ? png : std::string();
}

void setSource(cairo_t* cr, uint32_t colour, double alpha) {
  // Colours are 0xRRGGBB: 0xFF8000 becomes 1.0, about 0.5 and 0.
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        alpha);
}

}  // namespace velacontent
