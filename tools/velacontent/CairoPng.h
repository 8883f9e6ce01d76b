#pragma once
// Pictures drawn with Cairo, as PNG files in memory.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace velacontent {

// A square picture of `size` pixels (clear where ARGB), painted by `paint`; empty on
// failure.
std::string drawPng(int size, const std::function<void(cairo_t*)>& paint, cairo_format_t format = CAIRO_FORMAT_ARGB32);
// Cairo's source as the colour 0xRRGGBB.
void setSource(cairo_t* cr, uint32_t colour, double alpha = 1.0);

}  // namespace velacontent
