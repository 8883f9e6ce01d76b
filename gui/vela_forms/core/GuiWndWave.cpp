/*
 * Draws a song's notes and the singer's cursor in one of two modes, chosen by m_barMode. The score
 * mode draws plain bars, sentence lines and a cursor image; the bar mode draws capped bars, a
 * trail of past cursor positions and short hit effects. Callers supply notes, cursor positions and
 * hits, updateSelf advances the animations, and populateGeometryBuffer rebuilds and renders the
 * draw list. Hit effects refer to notes by index, so they are valid only for the note list they
 * were added to.
 */
#include "vela_forms/core/GuiWndWave.h"

#include <algorithm>

namespace Gui {

namespace {

// The order matters: set s has its left, middle and right piece at s * 3, s * 3 + 1 and s * 3 + 2.
// Sets 0 and 1 draw the notes and their highlight, sets 2 and 3 the trail on and off a note.
const char* const kPieceNames[CGuiWndWave::PIECE_COUNT] = {
    "ImageWaveLeft0",   "ImageWaveMiddle0", "ImageWaveRight0",  "ImageWaveLeft1",  "ImageWaveMiddle1",
    "ImageWaveRight1",  "ImageWaveLeft2",   "ImageWaveMiddle2", "ImageWaveRight2", "ImageWaveLeft3",
    "ImageWaveMiddle3", "ImageWaveRight3",  "ImageSongTime"};
const int kSongTime = 12;
const int kHead = 13;
const int kSentence = 14;
const int kSparkle = 15;
const char* const kOtherNames[] = {"ImageWaveMove",     "ImageSentenceLine", "ImageEffectVela1", "ImageEffectVela2",
                                   "ImageEffectVela3",  "ImageEffectVela4",  "ImageEffectVela5", "ImageEffectVela6",
                                   "ImageEffectVela7",  "ImageEffectVela8",  "ImageEffectVela9", "ImageEffectVela10",
                                   "ImageEffectVela11", "ImageEffectVela12", "ImageEffectVela13"};
// Slots 0 to 12 index kPieceNames and 13 to 27 index kOtherNames, so a new name has to keep both
// tables and the constants above in step.
const int kSlots = kSparkle + 13;

const char* slotName(int slot) {
  return slot < CGuiWndWave::PIECE_COUNT ? kPieceNames[slot] : kOtherNames[slot - kHead];
}

// Natural size of an image slot, read once per process (while the skin defines it).
const CEGUI::Sizef& size(int slot) {
  static CEGUI::Sizef sizes[kSlots];
  static bool read[kSlots] = {};
  if (!read[slot]) {
    sizes[slot] = GuiSkinSizes::get(slotName(slot));
    // A size of zero isn't remembered, so a call made before the skin defines the image is
    // repeated later.
    read[slot] = sizes[slot].d_width > 0 || sizes[slot].d_height > 0;
  }
  return sizes[slot];
}

CEGUI::ColourRect white(float alpha = 1.0f) { return CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, alpha)); }

int whole(float value) { return static_cast<int>(value); }

}  // namespace

const CEGUI::String CGuiWndWave::WidgetTypeName("GuiWndWave");

CGuiWndWave::CGuiWndWave(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  // The pieces are looked up once, here, so the skin has to be loaded before the window is
  // created. Images fetched through cached() are tried again until found.
  for (int i = 0; i < PIECE_COUNT; ++i) m_pieces[i] = skinImage(kPieceNames[i]);
  m_pulse.init(_tGuiFadeAnim::CHANNEL_ALPHA, true, 0.0f, 1.0f, 0.0f, 1.0f, 0.6f);
}

CGuiWndWave::~CGuiWndWave() = default;

void CGuiWndWave::startHighlight(int) { m_highlightOn = true; }

// Several effects may run on the same note, each with its own animation. An index outside the
// current notes is ignored.
void CGuiWndWave::addHitEffect(int note, int) {
  if (m_notes.empty() || note < 0 || note >= static_cast<int>(m_notes.size())) return;
  HitEffect effect;
  effect.note = note;
  effect.anim.init(_tGuiFadeAnim::CHANNEL_ALPHA | _tGuiFadeAnim::CHANNEL_SCALE | _tGuiFadeAnim::CHANNEL_FRAME, false,
                   0.0f, 0.8f, 0.0f, 0.2f, 1.0f);
  m_effects.push_back(effect);
}

void CGuiWndWave::setWaveInfo(const std::vector<_tGuiWaveInfo>& notes, bool redraw) {
  m_notes = notes;
  // The effects hold indices into the old list and would otherwise appear on unrelated notes.
  m_effects.clear();
  if (redraw) invalidate();
}

void CGuiWndWave::setCursorRect(const _tGuiLyricCursorInfo& c) {
  if (!m_barMode) {
    m_cursor.x = c.x;
    m_cursor.y = c.y;
    m_cursor.rank = c.rank;
    invalidate();
    return;
  }
  // Snapping step and hit tolerance; below one pixel the y stays as it came.
  const int snap = whole(size(9).d_height);
  const int tol = whole(size(6).d_height) / 2;
  TrailPoint p;
  p.x = c.x;
  // Integer division rounds to a multiple of the step: with a step of 8, y 29 becomes 24.
  p.y = snap >= 1 ? (c.y / snap) * snap : c.y;
  p.rank = c.rank;
  // Only the first note that spans x and is at least 10 wide is tested. Within the tolerance the
  // point moves to the note's centre and counts as a hit: a piece height of 13 gives 6, so centre
  // 40 accepts y from 34 to 46.
  for (const _tGuiWaveInfo& n : m_notes) {
    if (n.left <= c.x && c.x <= n.right && n.right - n.left >= 10) {
      if (-tol <= c.y - n.centre && c.y - n.centre <= tol) {
        p.y = n.centre;
        p.hit = true;
      }
      break;
    }
  }
  // Keeps a level stretch as just two points by moving its end: (10,24), (14,24) followed by
  // (18,24) becomes (10,24), (18,24). Otherwise a point with the same x as the last one is
  // dropped, and anything else is appended.
  const size_t k = m_trail.size();
  if (k >= 2 && m_trail[k - 1].y == p.y && m_trail[k - 2].y == p.y)
    m_trail[k - 1] = p;
  else if (k >= 1 && m_trail[k - 1].x == p.x)
    ;
  else
    m_trail.push_back(p);
  invalidate();
}

void CGuiWndWave::clearTrail() { m_trail.clear(); }

void CGuiWndWave::reset() {
  m_notes.clear();
  m_trail.clear();
  m_sentenceLines.clear();
  m_curTime = 0;
  m_cursor.x = m_cursor.y = m_cursor.rank = 0;
  m_draw.clear();
  getGeometryBuffer().reset();
}

void CGuiWndWave::updateSelf(float elapsed) {
  CEGUI::Window::updateSelf(elapsed);
  if (!m_barMode) return;
  if (m_highlightOn && (m_pulse.loop || !m_pulse.finished)) m_pulse.update(elapsed);
  // i advances only when nothing was erased, since erasing moves the next effect into the same
  // place. An effect is removed by the update after the one that finished it.
  for (size_t i = 0; i < m_effects.size();) {
    _tGuiFadeAnim& anim = m_effects[i].anim;
    if (anim.loop || !anim.finished) {
      anim.update(elapsed);
      ++i;
    } else {
      m_effects.erase(m_effects.begin() + i);
    }
  }
}

void CGuiWndWave::populateGeometryBuffer() {
  buildDrawList();
  renderDrawList(getGeometryBuffer(), m_draw);
}

const CEGUI::Image* CGuiWndWave::cached(const CEGUI::Image*& slot, bool& looked, const CEGUI::String& name) {
  if (!looked) {
    slot = skinImage(name);
    // A failed lookup leaves the flag false, so the next drawing tries again.
    looked = slot != nullptr;
  }
  return slot;
}

const GuiDrawList& CGuiWndWave::buildDrawList() {
  m_draw.clear();
  const float width = getPixelSize().d_width;
  if (m_barMode)
    drawBars(width);
  else
    drawScore(width);
  return m_draw;
}

void CGuiWndWave::drawScore(float width) {
  if (const CEGUI::Image* marker = skinImage("ImageSongCursor"))
    addImage(m_draw, marker, CEGUI::Rectf(CEGUI::Vector2f(79, 1), naturalSize(marker)), white());
  if (const CEGUI::Image* bar = m_pieces[kSongTime]) {
    const int ht = whole(size(kSongTime).d_height);
    for (const _tGuiWaveInfo& n : m_notes) {
      int left = n.left;
      const int right = n.right;
      // A note wholly left of the window is skipped, one that crosses the edge is cut: -20 to 50
      // is drawn from 0 with width 50.
      if (left < 0 && right < 0) continue;
      if (left < 0) left = 0;
      const float w = std::max(std::min(width, static_cast<float>(right)) - left, 0.0f);
      addImage(m_draw, bar,
               CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(left), static_cast<float>(n.centre - ht / 2)),
                            CEGUI::Sizef(w, static_cast<float>(ht))),
               white());
      // Stopping here relies on the notes being sorted by their left edge; in an unsorted list,
      // later visible notes would be lost.
      if (width <= left) break;
    }
  }
  if (const CEGUI::Image* line = cached(m_sentence, m_sentenceLooked, "ImageSentenceLine")) {
    const CEGUI::Sizef& s = size(kSentence);
    const CEGUI::ColourRect grey(CEGUI::Colour(0x88888888));
    for (int x : m_sentenceLines) {
      if (x < 0 || x >= width) continue;
      addImage(m_draw, line,
               CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x), 0), CEGUI::Sizef(s.d_width, s.d_height * 1.66f)),
               grey);
    }
  }
  const char* cursorName = nullptr;
  // Any other rank draws no cursor, including the 0 that reset() stores.
  switch (m_cursor.rank) {
    case 1: cursorName = "ImageCursorRed"; break;
    case 2: cursorName = "ImageCursorPrimary"; break;
    case 3: cursorName = "ImageCursorGreen"; break;
    default: break;
  }
  if (cursorName) {
    if (const CEGUI::Image* image = skinImage(cursorName))
      addImage(m_draw, image,
               CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(m_cursor.x), static_cast<float>(m_cursor.y)),
                            naturalSize(image)),
               white());
  }
}

// Draws one bar from x0 to x1, centred on y, from the three pieces of a set. The middle piece sets
// the height of all three, and a bar shorter than 10 pixels, or with x1 left of x0, draws nothing.
void CGuiWndWave::drawBarSet(int set, int x0, int x1, int y, const CEGUI::ColourRect& colours) {
  const CEGUI::Image* left = m_pieces[set * 3];
  const CEGUI::Image* middle = m_pieces[set * 3 + 1];
  const CEGUI::Image* right = m_pieces[set * 3 + 2];
  if (!left || !middle || !right) return;
  const int h = whole(size(set * 3 + 1).d_height);
  const int wl = whole(size(set * 3).d_width);
  const int wr = whole(size(set * 3 + 2).d_width);
  const int len = x1 - x0;
  const float top = static_cast<float>(y - h / 2);
  const float fh = static_cast<float>(h);
  // The caps keep their natural width and the middle stretches: with caps of 16, a bar from 100 to
  // 140 gets a middle from 116 to 124.
  if (len > wl + wr) {
    addImage(m_draw, middle,
             CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x0 + wl), top),
                          CEGUI::Sizef(static_cast<float>(std::max(len - wl - wr, 0)), fh)),
             colours);
    addImage(m_draw, left, CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x0), top), CEGUI::Sizef(wl, fh)), colours);
    addImage(m_draw, right, CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x1 - wr), top), CEGUI::Sizef(wr, fh)),
             colours);
  } else if (len >= 10) {
    // The caps don't fit side by side here, so each is clipped to its half. With caps of 16 and a
    // bar from 100 to 120, the left one shows up to 110 and the right one from there on.
    const int half = whole(len * 0.5f);
    const CEGUI::Rectf leftClip(CEGUI::Vector2f(static_cast<float>(x0), top), CEGUI::Sizef(half, fh));
    const CEGUI::Rectf rightClip(CEGUI::Vector2f(static_cast<float>(x0 + half), top), CEGUI::Sizef(half, fh));
    addImage(m_draw, left, CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x0), top), CEGUI::Sizef(wl, fh)), colours,
             &leftClip);
    addImage(m_draw, right, CEGUI::Rectf(CEGUI::Vector2f(static_cast<float>(x1 - wr), top), CEGUI::Sizef(wr, fh)),
             colours, &rightClip);
  }
}

void CGuiWndWave::drawBars(float width) {
  const int w = whole(width);
  for (const _tGuiWaveInfo& n : m_notes) {
    // Starting at 1 leaves room for the highlight, which is drawn one pixel further left.
    const int x0 = n.left <= 0 ? 1 : n.left;
    const int x1 = n.right >= width ? w - 1 : n.right;
    drawBarSet(0, x0, x1, n.centre, white());
    if (m_highlightOn) {
      float a = m_pulse.alpha;
      if (a > 1.0f) a = 1.0f;
      if (a <= 0.0f) a = 0.01f;
      drawBarSet(1, x0 - 1, x1 - 1, n.centre, white(a));
    }
  }
  // drawTrail uses the pieces of sets 2 and 3 without checking them, so this test must come first.
  // A missing piece also leaves out the head and the hit effects.
  for (int i = 6; i < 12; ++i)
    if (!m_pieces[i]) return;
  const CEGUI::Image* head = cached(m_head, m_headLooked, "ImageWaveMove");
  if (!head) return;
  // Must run before the head is drawn, because it sets the head's position and visibility.
  drawTrail();
  if (m_headShown) {
    const CEGUI::Sizef& s = size(kHead);
    addImage(m_draw, head, CEGUI::Rectf(CEGUI::Vector2f(m_headX - s.d_width, m_headY - s.d_height / 2), s), white());
  }
  for (const HitEffect& effect : m_effects) {
    // Maps the frame value to one of 13 images: 0.5 gives 6, and 1.0 would give 13, which the next
    // line limits to 12.
    int index = whole(effect.anim.frame * 13);
    index = std::min(std::max(index, 0), 12);
    // Checked again because reset() empties the notes but keeps the effects.
    if (effect.note < 0 || effect.note >= static_cast<int>(m_notes.size())) continue;
    const CEGUI::Image* image = cached(m_sparkles[index], m_sparklesLooked[index], slotName(kSparkle + index));
    if (!image) continue;
    const _tGuiWaveInfo& n = m_notes[effect.note];
    const float s = effect.anim.scale;
    const float iw = size(kSparkle + index).d_width, ih = size(kSparkle + index).d_height;
    addImage(m_draw, image,
             CEGUI::Rectf(CEGUI::Vector2f(n.right - iw + (iw - iw * s) / 2, n.centre - ih + (ih - ih * s) / 2),
                          CEGUI::Sizef(iw * s, ih * s)),
             white(effect.anim.alpha));
  }
}

void CGuiWndWave::drawTrail() {
  for (size_t i = 0; i + 1 < m_trail.size(); ++i) {
    const TrailPoint& p = m_trail[i];
    const TrailPoint& q = m_trail[i + 1];
    // A change of level leaves a gap, so a new level becomes visible only with its second point.
    if (p.y != q.y) continue;
    const int set = p.hit ? 2 : 3;
    const float alpha = p.hit ? 1.0f : 0.5f;
    // The start point decides the look of the whole stretch. Each level stretch overwrites the
    // head state, so the last one determines whether and where the head appears.
    if (p.hit) {
      m_headX = q.x;
      m_headY = q.y;
      m_headShown = true;
    } else {
      m_headShown = false;
    }
    const CEGUI::Image* left = m_pieces[set * 3];
    const CEGUI::Image* middle = m_pieces[set * 3 + 1];
    const CEGUI::Image* right = m_pieces[set * 3 + 2];
    const float h = size(set * 3 + 1).d_height;
    const float wl = size(set * 3).d_width;
    const float wr = size(set * 3 + 2).d_width;
    const float top = p.y - h / 2;
    const float len = static_cast<float>(q.x - p.x);
    const CEGUI::ColourRect colours = white(alpha);
    if (len > wl + wr) {
      addImage(m_draw, left, CEGUI::Rectf(CEGUI::Vector2f(p.x, top), CEGUI::Sizef(wl, h)), colours);
      addImage(m_draw, middle, CEGUI::Rectf(CEGUI::Vector2f(p.x + wl, top), CEGUI::Sizef(len - wl - wr, h)), colours);
      addImage(m_draw, right, CEGUI::Rectf(CEGUI::Vector2f(q.x - wr, top), CEGUI::Sizef(wr, h)), colours);
    } else if (len >= 10) {
      const float half = len / 2;
      const CEGUI::Rectf leftClip(CEGUI::Vector2f(p.x, top), CEGUI::Sizef(half, h));
      const CEGUI::Rectf rightClip(CEGUI::Vector2f(p.x + half, top), CEGUI::Sizef(half, h));
      addImage(m_draw, left, CEGUI::Rectf(CEGUI::Vector2f(p.x, top), CEGUI::Sizef(wl, h)), colours, &leftClip);
      addImage(m_draw, right, CEGUI::Rectf(CEGUI::Vector2f(q.x - wr, top), CEGUI::Sizef(wr, h)), colours, &rightClip);
    }
  }
}

CGuiWndWaveFactory::CGuiWndWaveFactory() : CEGUI::WindowFactory(CGuiWndWave::WidgetTypeName) {}

CEGUI::Window* CGuiWndWaveFactory::createWindow(const CEGUI::String& name) { return new CGuiWndWave(d_type, name); }

void CGuiWndWaveFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Gui
