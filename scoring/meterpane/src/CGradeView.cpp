/*
 * Composes each output frame from a copy of the input frame and the overlay drawn on top: song
 * progress, note bars, lyrics, scores and grade pictures. Loading the pictures with init makes
 * draw usable, and setSongData takes a private copy of the song and restarts the scores. Each draw
 * copies the frame in, advances the note and score state, paints back to front on one Cairo
 * context and copies the result out. Because drawing also advances that state, passing the same
 * scored record twice adds its points twice. Surfaces, layout and rendered lyric lines are kept
 * between frames until a frame size changes.
 */
#include "CGradeView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "Fonts.h"
#include "oskit/Path.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace meterpane {

// The order must match the Picture enum. The first five entries are also the grade pictures for
// levels 1 to 5, which drawGrade reaches as kMiss + level - 1.
const char* const CGradeView::kPictureFiles[kPictureCount] = {"miss.png",    "Poor.png", "Good.png", "Great.png",
                                                              "Perfect.png", "Star.png", "Logo.png", "ScoreBar.png"};

namespace {

const Argb kProgressBack{128, 228, 228, 228};
const Argb kProgressFore{128, 0, 0, 255};
const Argb kNotePen{128, 228, 228, 228};
const Argb kBarTop{128, 234, 234, 234}, kBarBottom{128, 126, 126, 126};
const Argb kTrailTop{128, 96, 209, 228}, kTrailBottom{128, 2, 113, 131};
// lineImage compares the lyric colours by address, so they have to be lasting objects such as
// these; a temporary Argb would defeat that check.
const Argb kLyricWhite{196, 255, 255, 255}, kLyricRed{196, 255, 0, 0};
const Argb kLyricBlue{196, 0, 0, 255}, kLyricYellow{196, 255, 255, 0};
const Argb kPanelBrush{48, 54, 114, 199};
const Argb kTextBrush{128, 255, 255, 255};
const Argb kBarPen{51, 255, 255, 255};
const Argb kCueFrom{0, 0, 0, 0}, kCueTo{255, 196, 196, 255};
const double kLyricPenWidth = 3;

// Alpha of fade matrix k: the identity with the alpha factor 1 - 0.05k.
const double kFade[11] = {1.0, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55, 0.5};

// Cairo wants straight, not premultiplied, components from 0 to 1, so an alpha of 128 becomes
// about 0.5.
void setSource(cairo_t* cr, const Argb& c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void addStop(cairo_pattern_t* p, double offset, const Argb& c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Truncation towards zero that stays inside the int range.
int truncated(double v) {
  // NaN is the one value unequal to itself. It and values outside the int range must be caught
  // before the cast, whose result would be undefined for them.
  if (!(v == v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

// Frames are tightly packed at 3 bytes a pixel with no row padding: 1920 x 1080 needs 6,220,800
// bytes. A larger buffer passes too. The first factor is widened so that the product is formed in
// 64 bits.
bool usable(const _tGradeViewImage& f) {
  return f.data && f.width > 0 && f.height > 0 && int64_t(f.width) * f.height * 3 <= int64_t(f.size);
}

// Cairo reports a failed creation through an error surface rather than a null pointer, so both
// have to be tested.
bool loaded(cairo_surface_t* s) { return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

}  // namespace

// Without a font map m_pango and m_text stay null; drawText and drawLyrics then return early and
// the rest of the overlay is still drawn.
CGradeView::CGradeView() {
  m_fontMap = acquireFontMap();
  if (m_fontMap) {
    m_pango = pango_font_map_create_context(m_fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // With metric hinting off, glyph advances are not rounded to whole pixels, so text widths
    // follow the font size smoothly.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_pango, options);
    // The Pango context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    m_text = pango_layout_new(m_pango);
  }
  m_font = pango_font_description_new();
}

// The unrefs at the end give up this view's references; the font map itself lives on while others
// hold it.
CGradeView::~CGradeView() {
  dropOutput();
  if (m_input) cairo_surface_destroy(m_input);
  for (cairo_surface_t*& p : m_pictures)
    if (p) cairo_surface_destroy(p);
  if (m_font) pango_font_description_free(m_font);
  if (m_text) g_object_unref(m_text);
  if (m_pango) g_object_unref(m_pango);
  if (m_fontMap) g_object_unref(m_fontMap);
}

// The destructor is private, so owners end the object here. It must have been made with new, and
// the pointer is dead after the call.
void CGradeView::release() { delete this; }

// Fails only when memory runs out. A picture that can't be read is traced and leaves an error
// surface in its slot; drawPicture skips that slot and a later init tries the file again.
bool CGradeView::init() {
  const std::string folder = Os::programFolder() + "/GradeViewRes/";
  for (int i = 0; i < kPictureCount; ++i) {
    if (loaded(m_pictures[i])) continue;  // a picture loaded before stays
    if (m_pictures[i]) cairo_surface_destroy(m_pictures[i]);
    const std::string path = folder + kPictureFiles[i];
    m_pictures[i] = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(m_pictures[i]);
    // Pictures loaded so far are kept, so a repeated init carries on from the empty slot.
    if (status == CAIRO_STATUS_NO_MEMORY) {
      cairo_surface_destroy(m_pictures[i]);
      m_pictures[i] = nullptr;
      return false;
    }
    if (status != CAIRO_STATUS_SUCCESS)
      Os::trace("meterpane: cannot load %s: %s\n", path.c_str(), cairo_status_to_string(status));
  }
  m_ready = true;
  return true;
}

// A null song or sentence array is refused with nothing changed. A sentence count of 0 or less
// keeps the song already held and just restarts its scores and note state.
bool CGradeView::setSongData(const _tSongInfo* song) {
  if (!song || !song->sentences) return false;
  if (song->sentenceCount > 0) {
    try {
      // The copy is built aside and moved in once complete, so running out of memory leaves the
      // old song and scores as they were.
      Song copy;
      copy.pitchMax = song->pitch_max;
      copy.pitchMin = song->pitch_min;
      copy.beginTm = song->begin_tm;
      copy.endTm = song->end_tm;
      copy.songTm = song->song_tm;
      copy.sentences.resize(size_t(song->sentenceCount));
      for (int k = 0; k < song->sentenceCount; ++k) {
        const _tAvSentence& from = song->sentences[k];
        Sentence& to = copy.sentences[size_t(k)];
        to.begin = from.begin;
        to.end = from.end;
        if (from.words && from.wordCount > 0) {
          to.words.reserve(size_t(from.wordCount));
          for (int i = 0; i < from.wordCount; ++i) {
            const _tAvWord& w = from.words[i];
            // The given length is an upper limit: the text ends earlier at a terminator. A null
            // text gives length 0 and so an empty word.
            const size_t length = w.text && w.length > 0 ? ::wcsnlen(w.text, size_t(w.length)) : 0;
            to.words.push_back(Word{w.begin, w.end, Os::wideToUtf8(std::wstring_view(w.text, length)), 0.0f});
            // Words are joined without a separator, so any space in the drawn line has to come
            // from the words' own text.
            to.line += to.words.back().text;
          }
        }
        if (from.pitches && from.pitchCount > 0) to.notes.assign(from.pitches, from.pitches + from.pitchCount);
      }
      m_song = std::move(copy);
    } catch (const std::bad_alloc&) {
      Os::trace("meterpane: no memory for the song copy\n");
      return false;
    }
  }
  m_nextSentence = 0;
  m_bars.clear();
  m_trail.clear();
  m_totalScore = m_lastScore = m_framesSinceScore = m_combo = 0;
  m_gradeLevel = 0;
  std::fill(std::begin(m_levelCounts), std::end(m_levelCounts), 0);
  m_pointsText.clear();
  return true;
}

// Returns -1 when the arguments are refused or memory runs out, otherwise 0, even after a Cairo
// drawing error. The total is printed by drawBackground before scoreStep runs, so points gained in
// this frame appear in it from the next frame on.
int32_t CGradeView::draw(const _tAvGradeRecord* record, _tGradeViewImage* input, _tGradeViewImage* output) {
  if (!m_ready || !record || !input || !output) return -1;
  if (!usable(*input) || !usable(*output)) return -1;
  try {
    if (!makeSurfaces(*input, *output)) return -1;
    copyIn(*input);
    const Grade g{uint32_t(record->gradedTime), record->pitch, record->sentenceIndex, record->sentenceAccScore,
                  record->sentenceScore};
    drawBackground();
    drawProgress(g);
    // Scoring comes before the test of the sentence index, so a sentence score counts even when
    // its index has no sentence here.
    const bool scored = noteStep(g);
    scoreStep(scored, g.sentenceScore);
    const int count = int(m_song.sentences.size());
    // Notes and lyrics appear from 3 s before the sentence: one that begins at 10000 shows from
    // time 7001. The sum is taken in 64 bits so that a large unsigned time can't wrap.
    if (g.sentence >= 0 && g.sentence < count &&
        int64_t(m_song.sentences[size_t(g.sentence)].begin) < int64_t(g.time) + 3000) {
      drawNotes(g, m_song.sentences[size_t(g.sentence)]);
      drawLyrics(g);
    }
    drawCombo();
    drawScoreBar(g);
    drawGrade(g);
    copyOut(*output);
  } catch (const std::bad_alloc&) {
    Os::trace("meterpane: no memory for the frame\n");
    return -1;
  }
  if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
    // A drawing error sticks to the context: start the next frame with a new one.
    Os::trace("meterpane: drawing failed: %s\n", cairo_status_to_string(cairo_status(m_cr)));
    dropOutput();
  }
  return 0;
}

// The two surfaces are rebuilt independently, each when it is absent or its size differs. After a
// failure the fields are back to null, so the next frame tries again.
bool CGradeView::makeSurfaces(const _tGradeViewImage& in, const _tGradeViewImage& out) {
  if (!m_input || in.width != m_inWidth || in.height != m_inHeight) {
    if (m_input) cairo_surface_destroy(m_input);
    m_input = cairo_image_surface_create(CAIRO_FORMAT_RGB24, in.width, in.height);
    if (cairo_surface_status(m_input) != CAIRO_STATUS_SUCCESS) {
      Os::trace("new input Bitmap error\n");
      cairo_surface_destroy(m_input);
      m_input = nullptr;
      m_inWidth = m_inHeight = 0;
      return false;
    }
    m_inWidth = in.width;
    m_inHeight = in.height;
  }
  // A null m_cr covers both the first frame and the frame after dropOutput was called for a
  // drawing error.
  if (!m_cr || out.width != m_outWidth || out.height != m_outHeight) {
    dropOutput();
    m_output = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
    if (cairo_surface_status(m_output) != CAIRO_STATUS_SUCCESS) {
      Os::trace("new output Bitmap error\n");
      dropOutput();
      return false;
    }
    m_cr = cairo_create(m_output);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
      dropOutput();
      return false;
    }
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GRAY);
    // Brings the Pango context in line with the resolution and font options of the new Cairo
    // context before any text is laid out.
    if (m_pango) pango_cairo_update_context(m_cr, m_pango);
    m_outWidth = out.width;
    m_outHeight = out.height;
    m_layout = Layout::forFrame(float(out.width), float(out.height));
    m_lyricPanel = m_layout.lyric;
    // For a panel 100 high the current line has size 50, and the next line starts 55 below the
    // panel's top with size 35. A changed m_lineSize also makes measure take the word widths
    // again.
    m_lineSize = 0.5f * m_lyricPanel.h;
    m_lineStep = 0.55f * m_lyricPanel.h;
    m_nextLineSize = 0.35f * m_lyricPanel.h;
    m_progressPenWidth = m_layout.progress.h;
  }
  return true;
}

// Lyric images go too, since their place and size depend on the output layout. Everything is reset
// to null, so repeated calls do no harm, and the null m_cr makes makeSurfaces build anew.
void CGradeView::dropOutput() {
  dropLines();
  if (m_cr) cairo_destroy(m_cr);
  if (m_output) cairo_surface_destroy(m_output);
  m_cr = nullptr;
  m_output = nullptr;
  m_outWidth = m_outHeight = 0;
}

// The caller's rows run bottom-up; the surface's top-down.
void CGradeView::copyIn(const _tGradeViewImage& in) {
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty after they were
  // written; without them it may work with stale contents.
  cairo_surface_flush(m_input);
  unsigned char* pixels = cairo_image_surface_get_data(m_input);
  const int stride = cairo_image_surface_get_stride(m_input);
  const size_t rowBytes = size_t(in.width) * 3;
  for (int i = 0; i < in.height; ++i) {
    const unsigned char* src = in.data + size_t(i) * rowBytes;
    uint32_t* dst = reinterpret_cast<uint32_t*>(pixels + size_t(in.height - 1 - i) * size_t(stride));
    // Bytes come as blue, green, red and are packed into one 0x00RRGGBB word, the layout of RGB24.
    // Storing whole words keeps this independent of byte order.
    for (int x = 0; x < in.width; ++x, src += 3) dst[x] = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
  }
  cairo_surface_mark_dirty(m_input);
}

// The inverse of copyIn: surface row height - 1 goes to the caller's row 0, and the unused top
// byte of each pixel is dropped.
void CGradeView::copyOut(_tGradeViewImage& out) {
  cairo_surface_flush(m_output);
  const unsigned char* pixels = cairo_image_surface_get_data(m_output);
  const int stride = cairo_image_surface_get_stride(m_output);
  const size_t rowBytes = size_t(out.width) * 3;
  for (int i = 0; i < out.height; ++i) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + size_t(out.height - 1 - i) * size_t(stride));
    unsigned char* dst = out.data + size_t(i) * rowBytes;
    for (int x = 0; x < out.width; ++x, dst += 3) {
      dst[0] = uint8_t(src[x]);
      dst[1] = uint8_t(src[x] >> 8);
      dst[2] = uint8_t(src[x] >> 16);
    }
  }
}

void CGradeView::drawBackground() {
  cairo_t* cr = m_cr;
  const RectF& full = m_layout.full;
  cairo_save(cr);
  cairo_rectangle(cr, full.x, full.y, full.w, full.h);
  cairo_clip(cr);
  cairo_translate(cr, full.x, full.y);
  // The input is stretched to the full rectangle without keeping its proportions; 1280 pixels
  // drawn into a width of 640 give a factor of 0.5.
  cairo_scale(cr, double(full.w) / m_inWidth, double(full.h) / m_inHeight);
  cairo_set_source_surface(cr, m_input, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  // Padding repeats the border pixels, so that filtering at the edges doesn't blend in
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // The output surface still holds the last frame; SOURCE replaces it instead of blending over it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);

  const RectF& panel = m_layout.lyric;
  cairo_rectangle(cr, panel.x, panel.y, panel.w, panel.h);
  setSource(cr, kPanelBrush);
  cairo_fill(cr);

  // Just the outline of the score bar; drawScoreBar fills it later in the frame.
  const RectF& bar = m_layout.scoreBar;
  verticalCapsule(cr, bar.x, bar.y, bar.w, bar.h);
  setSource(cr, kBarPen);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  drawPicture(kLogo, m_layout.logo, 1.0);

  char total[32];
  // Pads to at least six digits, 42 giving 000042; a longer total is printed in full.
  std::snprintf(total, sizeof total, "%06d", m_totalScore);
  drawText(total, kScoreFamily, m_layout.scoreText.h, m_layout.scoreText.x, m_layout.scoreText.y, kTextBrush);
}

// A song time of 0 would divide by zero, so no line is drawn. At time 30000 of 120000 on a frame
// 1280 wide the played part ends at x = 320.
void CGradeView::drawProgress(const Grade& g) {
  if (m_song.songTm == 0) return;
  cairo_t* cr = m_cr;
  const RectF& strip = m_layout.progress;
  const double y = strip.y + strip.h / 2.0;
  cairo_set_line_width(cr, m_progressPenWidth);
  // The pen is as wide as the strip is high and runs along its middle, so it fills the strip; butt
  // caps keep it from sticking out at the ends.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, strip.x, y);
  cairo_line_to(cr, strip.x + strip.w, y);
  setSource(cr, kProgressBack);
  cairo_stroke(cr);
  // Past the end (or a song time below 0) the line stays inside the strip.
  const double x = std::clamp(double(g.time) * m_layout.full.w / m_song.songTm, 0.0, double(strip.x + strip.w));
  cairo_move_to(cr, strip.x, y);
  cairo_line_to(cr, x, y);
  setSource(cr, kProgressFore);
  cairo_stroke(cr);
}

// Moves the note bars on to the next sentence when due, at most one sentence a call, and returns
// whether the record carries a sentence score. The bars follow m_nextSentence, not the sentence
// index of the record, and stay until the next ones replace them.
bool CGradeView::noteStep(const Grade& g) {
  const int count = int(m_song.sentences.size());
  const int k = m_nextSentence;
  if (k < count) {
    const Sentence& s = m_song.sentences[size_t(k)];
    // A sentence is due when it begins within 3 s and the one before it has ended. With a previous
    // end at 9000 and a begin at 10000, the bars change at time 9001.
    if (int64_t(s.begin) < int64_t(g.time) + 3000 &&
        (k == 0 || int64_t(m_song.sentences[size_t(k) - 1].end) < int64_t(g.time))) {
      m_bars.clear();
      const RectF& area = m_layout.notes;
      Bar bar{0, 0, 0};
      bool open = false;
      for (size_t i = 0; i < s.notes.size(); ++i) {
        const _tAvNote& n = s.notes[i];
        if (!open) {
          bar.x0 = area.x + noteX(n.begin, s.begin, s.end, area.w);
          bar.y = noteY(n.pitch, m_song.pitchMax, m_song.pitchMin, area.y, area.h);
          open = true;
        }
        const bool last = i + 1 == s.notes.size();
        // Notes that touch and share a pitch become one bar: 0 to 200 and 200 to 500 at the same
        // pitch give a single bar from 0 to 500. A gap, another pitch or the last note closes the
        // bar.
        if (last || s.notes[i + 1].begin != n.end || s.notes[i + 1].pitch != n.pitch) {
          bar.x1 = area.x + noteX(n.end, s.begin, s.end, area.w);
          m_bars.push_back(bar);
          open = false;
        }
      }
      ++m_nextSentence;
    }
  }
  // A score of 0 counts as a score, while a value such as -1 marks a record without one; NaN fails
  // the comparison as well. The trail belongs to the scored sentence, so it is cleared for the
  // next.
  const bool scored = g.sentenceScore > -0.1f;
  if (scored) m_trail.clear();
  return scored;
}

// Turns a sentence score into points, a level from 1 to 5 and a new combo. The points use the
// combo from before this sentence: with combo 2, a score of 850 adds 12 * 850 / 10 = 1020, and
// then the combo becomes 3.
void CGradeView::scoreStep(bool scored, float score) {
  if (!scored) {
    // Stops at INT_MAX, since overflow of a signed int is undefined.
    if (m_framesSinceScore < INT_MAX) ++m_framesSinceScore;
    return;
  }
  const double s = score;
  // Computed in double and cut back to int, so the total stays at INT_MAX rather than wrapping.
  m_totalScore = truncated(m_totalScore + (m_combo + 10) * s / 10.0);
  m_framesSinceScore = 0;
  m_lastScore = truncated(s);
  // The limits are exclusive: exactly 900 is still level 4. Levels 4 and 5 raise the combo up to
  // 5, level 3 leaves it, level 2 lowers it by one and level 1 clears it.
  if (s > 900) {
    m_gradeLevel = 5;
    m_combo = std::min(m_combo + 1, 5);
  } else if (s > 800) {
    m_gradeLevel = 4;
    m_combo = std::min(m_combo + 1, 5);
  } else if (s > 600) {
    m_gradeLevel = 3;
  } else if (s > 400) {
    m_gradeLevel = 2;
    m_combo = std::max(m_combo - 1, 0);
  } else {
    m_gradeLevel = 1;
    m_combo = 0;
  }
  ++m_levelCounts[m_gradeLevel - 1];
}

void CGradeView::fillCapsule(const Bar& bar, float height, const Argb& top, const Argb& bottom) {
  // Coordinates derived from song data may be infinite or NaN; such a bar is left out, as Cairo
  // can't build a path from it.
  if (!std::isfinite(bar.x0) || !std::isfinite(bar.x1) || !std::isfinite(bar.y)) return;
  cairo_t* cr = m_cr;
  cairo_new_path(cr);
  horizontalCapsule(cr, bar.x0, bar.y, bar.x1 - bar.x0, height);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, bar.y, 0, bar.y + height);
  addStop(fill, 0, top);
  addStop(fill, 1, bottom);
  cairo_set_source(cr, fill);
  // Preserving the path lets the same capsule be outlined below. The context holds its own
  // reference to the pattern, so ours can go at once.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  setSource(cr, kNotePen);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Draws the bars prepared by noteStep, then extends the pitch trail by the current point and draws
// it. The trail therefore gains its points from the frames drawn.
void CGradeView::drawNotes(const Grade& g, const Sentence& s) {
  const RectF& area = m_layout.notes;
  const float height = 0.1f * area.h;
  for (const Bar& bar : m_bars) fillCapsule(bar, height, kBarTop, kBarBottom);
  // The trail starts up to 200 ms before the sentence does.
  if (int64_t(s.begin) < int64_t(g.time) + 200) {
    const float px = area.x + noteX(double(g.time), s.begin, s.end, area.w);
    const float py = noteY(g.pitch, m_song.pitchMax, m_song.pitchMin, area.y, area.h);
    if (std::isfinite(px) && std::isfinite(py)) {
      // A pitch within half a bar height of the segment's first point lengthens that segment at
      // its old height. In an area 200 high the bars are 20 high and the tolerance is 10.
      if (!m_trail.empty() && std::fabs(m_trail.back().y - py) <= height / 2) {
        m_trail.back().x1 = px;
      } else {
        // The old segment is drawn out to the current x, so no gap opens before the new one, which
        // starts with length 0 and shows as a circle.
        if (!m_trail.empty()) m_trail.back().x1 = px;
        m_trail.push_back(Bar{px, px, py});
      }
    }
  }
  for (const Bar& segment : m_trail) fillCapsule(segment, height, kTrailTop, kTrailBottom);
}

// Sizes are in device units, not points, and are kept at one Pango unit or more. All text shares
// m_text, which copies the description, so each user has to call this and then set its own text.
void CGradeView::setFont(const char* family, bool bold, float size) {
  pango_font_description_set_family(m_font, family);
  pango_font_description_set_weight(m_font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(m_font, std::max(1.0, double(size) * PANGO_SCALE));
  pango_layout_set_font_description(m_text, m_font);
}

// Word widths are cached per sentence. Exact float comparison works because measuredAt is a plain
// copy of m_lineSize, and its initial -1 forces the first measurement.
void CGradeView::measure(Sentence& s) {
  if (s.measuredAt == m_lineSize) return;
  setFont(kLyricFamily, true, m_lineSize);
  for (Word& w : s.words) {
    pango_layout_set_text(m_text, w.text.data(), int(w.text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(m_text, nullptr, &logical);
    w.width = float(logical.width) / PANGO_SCALE;
  }
  s.measuredAt = m_lineSize;
}

// The sentence index must be valid; draw checks it. The sung share is measured in width, not in
// words, and one line is drawn in two colours that meet at that share.
void CGradeView::drawLyrics(const Grade& g) {
  if (!m_text) return;
  const size_t index = size_t(g.sentence);
  Sentence& s = m_song.sentences[index];
  // Lyrics run 150 ms ahead of the graded time. Working in double avoids unsigned wrapping.
  const double now = double(g.time) + 150;
  measure(s);
  double total = 0, done = 0;
  for (const Word& w : s.words) {
    total += w.width;
    // A word being sung counts in proportion: 1000 to 1400 with width 80 gives 20 at 1100. The
    // divisor is above 0 here, as the begin lies before now and now before the end.
    if (w.begin < now) done += now >= w.end ? w.width : w.width * (now - w.begin) / (double(w.end) - w.begin);
  }
  // The lead-in is at most 3 s long and doesn't reach back past the previous sentence's end, or
  // past 0 for the first. With a begin at 10000 and a previous end at 8000, m_lead is 0.5 at 9000.
  const double start = index == 0 ? std::max(double(s.begin) - 3000, 0.0)
                                  : std::max(double(s.begin) - 3000, double(m_song.sentences[index - 1].end));
  // A sentence that starts at its lead-in's start is already due.
  m_lead = s.begin == start ? 1.0f : float((now - start) / (s.begin - start));
  const float part = total > 0 ? float(done / total) : 0.0f;
  drawLine(kSungLine, s.line, m_lyricPanel.y, kLyricYellow, kLyricRed, m_lineSize, 0, part, true);
  drawLine(kUnsungLine, s.line, m_lyricPanel.y, kLyricBlue, kLyricWhite, m_lineSize, part, 1, false);
  // The following line is shown below only if it begins no later than 3 s after this sentence
  // ends.
  if (index + 1 < m_song.sentences.size()) {
    const Sentence& next = m_song.sentences[index + 1];
    if (int64_t(next.begin) <= int64_t(s.end) + 3000)
      drawLine(kNextLine, next.line, m_lyricPanel.y + m_lineStep, kLyricBlue, kLyricWhite, m_nextLineSize, 0, 1, false);
  }
}

// Returns a reference into m_lines, good until the role is rebuilt or dropLines runs. A line
// without a surface still counts as built, so an empty one isn't laid out again every frame.
const CGradeView::LineImage& CGradeView::lineImage(LineRole role, const std::string& utf8, float top, const Argb& brush,
                                                   const Argb& pen, float size) {
  LineImage& line = m_lines[role];
  if (line.built && line.text == utf8 && line.top == top && line.size == size && line.brush == &brush &&
      line.pen == &pen)
    return line;
  if (line.surface) cairo_surface_destroy(line.surface);
  line = LineImage();
  line.text = utf8;
  line.top = top;
  line.size = size;
  line.brush = &brush;
  line.pen = &pen;
  line.built = true;

  // The path of the text with its origin at (0, top) and its bounds widened by the pen.
  cairo_t* cr = m_cr;
  setFont(kLyricFamily, true, size);
  pango_layout_set_text(m_text, utf8.data(), int(utf8.size()));
  cairo_new_path(cr);
  cairo_move_to(cr, 0, top);
  pango_cairo_layout_path(cr, m_text);
  cairo_set_line_width(cr, kLyricPenWidth);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Stroke extents include the pen's width, so the outline isn't cut off by the clip or the image
  // size.
  cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  // Clears the measuring path from the shared context, or the next fill would draw it too.
  cairo_new_path(cr);
  line.width = x2 - x1;
  line.height = y2 - y1;
  line.boundsY = y1;
  line.dx = (m_lyricPanel.w - line.width) / 2;
  if (!(line.width > 0) || !(line.height > 0)) return line;

  // Drawn once: moved right by dx, outlined with the pen, filled with the brush.
  line.originX = std::floor(line.dx + x1) - 1;
  // Whole-pixel origins let the image be painted later without resampling. The margin of one pixel
  // here and the 3 extra pixels of size below make room for this rounding.
  line.originY = std::floor(y1) - 1;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(line.width)) + 3, int(std::ceil(line.height)) + 3);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    Os::trace("meterpane: no memory for a lyric line\n");
    cairo_surface_destroy(surface);
    return line;
  }
  cairo_t* lc = cairo_create(surface);
  cairo_set_antialias(lc, CAIRO_ANTIALIAS_GRAY);
  // Shifts the image so that the text can be drawn in the coordinates of the frame.
  cairo_translate(lc, -line.originX, -line.originY);
  cairo_move_to(lc, line.dx, top);
  pango_cairo_layout_path(lc, m_text);
  cairo_set_line_width(lc, kLyricPenWidth);
  setSource(lc, pen);
  // The outline goes first and the fill over it, so the inner half of the pen lies under the
  // brush.
  cairo_stroke_preserve(lc);
  setSource(lc, brush);
  cairo_fill(lc);
  cairo_destroy(lc);
  line.surface = surface;
  return line;
}

// Resetting each entry also clears its built flag, so lineImage renders it again on next use.
void CGradeView::dropLines() {
  for (LineImage& line : m_lines) {
    if (line.surface) cairo_surface_destroy(line.surface);
    line = LineImage();
  }
}

// from and to are shares of the line's width. With dx 240, width 800 and a sung share of 0.25, the
// sung part covers 240 to 440 and the unsung part 440 to 1040.
void CGradeView::drawLine(LineRole role, const std::string& utf8, float top, const Argb& brush, const Argb& pen,
                          float size, float from, float to, bool cue) {
  cairo_t* cr = m_cr;
  const LineImage& line = lineImage(role, utf8, top, brush, pen, size);
  const double clipX = line.dx + from * line.width, clipW = (to - from) * line.width;
  if (cue) {
    // The cue mark, unclipped: a gradient into the line's start, or up to the sung end.
    const double m = m_lineStep;
    // During the lead-in the mark's right end travels from the frame's left edge to the start of
    // the text, reaching half of dx at m_lead 0.5. After that it follows the end of the sung part.
    const double x = m_lead < 1 ? line.dx * m_lead - 1.5 * m : clipX + clipW - 1.5 * m;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(x, 0, x + 1.5 * m, 0);
    addStop(gradient, 0, kCueFrom);
    addStop(gradient, 1, kCueTo);
    // The rectangle starts half a pixel into the gradient and so ends half a pixel past it; with
    // repeat that last sliver falls back to the transparent start.
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_REPEAT);
    cairo_new_path(cr);
    cairo_rectangle(cr, x + 0.5, top, 1.5 * m, m);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
  }
  // Comes after the cue mark, which must show even while nothing has been sung yet.
  if (!line.surface || !(clipW > 0)) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, clipX, line.boundsY, clipW, line.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, line.surface, line.originX, line.originY);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CGradeView::drawCombo() {
  RectF mark = m_layout.combo;
  for (int i = 0; i < m_combo; ++i) {
    drawPicture(kStar, mark, 1.0);
    // Marks stand in a row one pixel apart; scoreStep keeps the combo between 0 and 5.
    mark.x += mark.w + 1;
  }
}

// Fills the bar from the bottom: 250 of 1000 in a bar 400 high opens the lowest 100. Values
// outside 0 to 1000, and NaN, draw nothing.
void CGradeView::drawScoreBar(const Grade& g) {
  const double v = g.accumulated / 1000.0;
  if (!(v >= 0 && v <= 1)) return;
  const RectF& bar = m_layout.scoreBar;
  cairo_save(m_cr);
  cairo_new_path(m_cr);
  verticalCapsule(m_cr, bar.x, float(bar.y + bar.h - v * bar.h), bar.w, float(v * bar.h));
  cairo_clip(m_cr);
  // The picture is placed at full size and the clip reveals its lower part, so it isn't squeezed
  // as the value changes.
  drawPicture(kScoreBar, bar, kFade[4]);
  cairo_restore(m_cr);
}

// Shows the grade for the ten frames 0 to 9 after a score, which also keeps k within kFade. Each
// frame the picture rises by 2 % of the height and fades by 0.05, ending at an alpha of 0.55.
void CGradeView::drawGrade(const Grade& g) {
  // No picture until a sentence score has set the level.
  if (m_framesSinceScore >= 10 || g.sentence <= 0 || m_gradeLevel < 1) return;
  const int k = m_framesSinceScore;
  const float W = m_layout.full.w, H = m_layout.full.h;
  const float w = 0.2f * W;
  const RectF rect{0.74f * W, 0.3f * H - 0.02f * H * k, w, w * (m_gradeLevel <= 3 ? 76 : 222) / 153};
  drawPicture(Picture(kMiss + m_gradeLevel - 1), rect, kFade[k]);
  if (m_lastScore <= 0) return;
  // 16 characters at most, as the points' buffer holds; a longer text is cut.
  char text[16];
  // A last score of 850 reads "+ 850" without a combo and "+ 850x1.3" with combo 3.
  const int written = m_combo == 0 ? std::snprintf(text, sizeof text, "+ %d", m_lastScore)
                                   : std::snprintf(text, sizeof text, "+ %dx1.%d", m_lastScore, m_combo);
  if (written < 0) return;
  m_pointsText.assign(text, text + std::strlen(text));
  const RectF& st = m_layout.scoreText;
  // The points shrink from twice the total's text size at k = 0 to 1.1 times at k = 9.
  drawText(text, kScoreFamily, st.h * (2 - 0.1f * k), st.x, st.y + st.h, kTextBrush);
}

// Stretches a picture to the rectangle. One that didn't load, or an empty rectangle, draws
// nothing.
void CGradeView::drawPicture(Picture p, const RectF& r, double alpha) {
  cairo_surface_t* picture = m_pictures[p];
  if (!loaded(picture) || !(r.w > 0) || !(r.h > 0)) return;
  const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
  if (pw <= 0 || ph <= 0) return;
  cairo_t* cr = m_cr;
  cairo_save(cr);
  cairo_translate(cr, r.x, r.y);
  cairo_scale(cr, double(r.w) / pw, double(r.h) / ph);
  // The clip is needed because a padded source has no end: painting would smear the border pixels
  // over the whole frame.
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// x and y give the top left corner of the text layout, not its baseline. The weight is set to
// normal each time, as lyrics leave the shared layout bold.
void CGradeView::drawText(const std::string& utf8, const char* family, float size, float x, float y,
                          const Argb& brush) {
  if (!m_text) return;
  setFont(family, false, size);
  pango_layout_set_text(m_text, utf8.data(), int(utf8.size()));
  cairo_new_path(m_cr);
  cairo_move_to(m_cr, x, y);
  setSource(m_cr, brush);
  pango_cairo_show_layout(m_cr, m_text);
}

}  // namespace meterpane
