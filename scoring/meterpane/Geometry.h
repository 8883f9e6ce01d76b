#pragma once
// Layout of the grade view for one output size, the capsule paths and the mapping of
// time and pitch to the note area.
#include <cairo.h>

namespace meterpane {

struct RectF {
  float x, y, w, h;
};

struct Layout {
  RectF full;       // the input frame is drawn into it
  RectF progress;   // progress line
  RectF notes;      // note bars and the pitch trail
  RectF lyric;      // lyric lines
  RectF logo;       // "Logo.png"
  RectF scoreText;  // total score, the points below it
  RectF scoreBar;   // score bar
  RectF combo;      // first combo mark

  static Layout forFrame(float width, float height);
};

// Vertical capsule of (x, y, w, h): round ends of diameter w, length max(w, h).
void verticalCapsule(cairo_t* cr, float x, float y, float w, float h);
// Horizontal capsule of (x, y, w, h): round ends of diameter h, length max(w, h);
// of length 0 a circle.
void horizontalCapsule(cairo_t* cr, float x, float y, float w, float h);

// x of time t in a sentence [begin, end] over a note area of width wn: the sentence
// spans the middle 80 %; a sentence without length puts every time at its middle.
float noteX(double t, int begin, int end, float wn);
// y of pitch p over a note area (top y0, height hn): higher pitches stand higher;
// a song of one pitch puts it at the middle.
float noteY(float p, float pitchMax, float pitchMin, float y0, float hn);

}  // namespace meterpane
