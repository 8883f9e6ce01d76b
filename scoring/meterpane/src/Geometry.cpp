/*
 * Places the parts of a frame by fractions of its width and height, adds capsule outlines to a
 * cairo path, and turns times and pitches into note positions. Nothing is kept between calls, and
 * filling or stroking a path is left to the caller.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace meterpane {

Layout Layout::forFrame(float W, float H) {
  Layout l;
  l.full = {0, 0, W, H};
  l.progress = {0, H - 0.015f * H, W, 0.015f * H};
  l.notes = {0, 0.8f * H - 0.22f * H, W, 0.2f * H};
  l.lyric = {0, 0.8f * H, W, 0.2f * H};
  l.logo = {4, 0.01f * H, 0.05f * H, 0.05f * H};
  l.scoreText = {4 + 0.05f * H + 2, 0, 0.2f * W, 0.05f * H};
  l.scoreBar = {0.96f * W, 0.06f * H, 0.02f * W, 0.6f * H};
  l.combo = {W - 0.32f * H, 0.01f * H, 0.05f * H, 0.05f * H};
  return l;
}

void verticalCapsule(cairo_t* cr, float x, float y, float w, float h) {
  // Taking the larger side keeps the arcs from crossing: a box lower than it is wide gives a
  // circle.
  const double r = w / 2.0, length = std::max(w, h);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + r, y + r, r, M_PI, 2 * M_PI);
  cairo_line_to(cr, x + w, y + length - r);
  cairo_arc(cr, x + r, y + length - r, r, 0, M_PI);
  cairo_close_path(cr);
}

void horizontalCapsule(cairo_t* cr, float x, float y, float w, float h) {
  const double r = h / 2.0, length = std::max(w, h);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + r, y);
  cairo_line_to(cr, x + length - r, y);
  cairo_arc(cr, x + length - r, y + r, r, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, x + r, y + h);
  cairo_arc(cr, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A tenth of the width stays free at either side: for wn = 640, begin lands on 64 and end on 576.
float noteX(double t, int begin, int end, float wn) {
  if (end == begin) return wn * 0.5f;
  return float((t - begin) * wn * 0.8 / (double(end) - begin) + wn * 0.1);
}

// Higher pitches lie higher up: pitchMax gives y0, pitchMin gives y0 + hn.
float noteY(float p, float pitchMax, float pitchMin, float y0, float hn) {
  if (pitchMax == pitchMin) return y0 + hn * 0.5f;
  return (pitchMax - p) * hn / (pitchMax - pitchMin) + y0;
}

}  // namespace meterpane
