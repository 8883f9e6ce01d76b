/*
 * Turns lyric words, progress values and a count-down number into lists of clipped text and image
 * draws for CEGUI windows. setFirstLine and setSecondLine measure and store the words, setNumber
 * splits a number into digit image names, and the stage window writes the progress fields
 * directly. When CEGUI asks for geometry, populateGeometryBuffer rebuilds m_draw through
 * buildDrawList and then renders it. The text entries of that list point at the stored words, so
 * after the words change the list must be rebuilt before it is rendered again.
 */
#include "vela_forms/core/GuiWndLyric.h"

#include <cstdio>

#include "vela_forms/core/Log.h"

namespace Gui {

namespace {

// The log message in setLine spells this name out again, so the two have to change together.
const char* const kFont = "simhei16";

const CEGUI::ColourRect& sungColours() {
  // The corners run top left, top right, bottom left, bottom right, which gives a light blue top
  // fading into a darker blue bottom.
  static const CEGUI::ColourRect colours(CEGUI::Colour(0xff65ccf4), CEGUI::Colour(0xff65ccf4),
                                         CEGUI::Colour(0xff2366df), CEGUI::Colour(0xff2366df));
  return colours;
}

const CEGUI::ColourRect& unsungColours() {
  static const CEGUI::ColourRect colours(CEGUI::Colour(0xffdddddd));
  return colours;
}

}  // namespace

const CEGUI::String CGuiWndLyric::WidgetTypeName("GuiWndLyric");
const CEGUI::String CSongBegin::WidgetTypeName("SongBegin");
const CEGUI::String CGuiWaveEffect::WidgetTypeName("GuiWaveEffect");

CGuiWndLyric::CGuiWndLyric(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}

CGuiWndLyric::~CGuiWndLyric() = default;

void CGuiWndLyric::setLeadIn(float leadIn) { m_leadIn = leadIn; }

void CGuiWndLyric::setCursorTime(float time) { m_cursorTime = time; }

void CGuiWndLyric::setCursorLine(bool first) { m_cursorFirst = first; }

float CGuiWndLyric::setFirstLine(std::vector<_tGuiLyricInfo>& words, bool redraw) { return setLine(0, words, redraw); }

float CGuiWndLyric::setSecondLine(std::vector<_tGuiLyricInfo>& words, bool redraw) { return setLine(1, words, redraw); }

// Measures at scale 1.5, the scale drawKtvLine draws with, and puts 6 pixels between words: widths
// 30 and 45 give x 0 and 36 and a line width of 81. Without the font, the stored line and the
// caller's words stay as they were.
float CGuiWndLyric::setLine(int line, std::vector<_tGuiLyricInfo>& words, bool redraw) {
  const CEGUI::Font* font = findFont(kFont);
  if (!font) {
    Core::gameLog(1, "Get font simhei16 error.");
    return 0;
  }
  if (line == 1) m_lineWidth[1] = 0;
  CEGUI::String all;
  float offset = 0;
  // In the score layout the first line keeps the x values the caller supplied, because there they
  // are window positions and not offsets from m_lineX.
  const bool setX = line == 1 || m_ktvLayout;
  for (_tGuiLyricInfo& word : words) {
    word.width = font->getTextExtent(word.text, 1.0f) * 1.5f;
    all += word.text;
    if (setX) {
      word.x = static_cast<int>(offset);
      offset += word.width + 6;
    }
  }
  const float extent = font->getTextExtent(all, 1.0f) * 1.5f;
  const int gaps = words.empty() ? 0 : static_cast<int>(words.size()) - 1;
  m_lineWidth[line] = extent + gaps * 6;
  // The first line starts at a fixed 130, the second ends 100 pixels before the right edge: window
  // 800 and line width 300 give 400. The window size is read here only, so a later resize needs
  // the lines set again.
  m_lineX[line] = line == 0 ? 130.0f : getPixelSize().d_width - m_lineWidth[line] - 100;
  // Copied after the loop so that the stored words carry the new widths and offsets.
  m_lines[line] = words;
  if (redraw) invalidate();
  return extent;
}

void CGuiWndLyric::clear() {
  m_lines[0].clear();
  m_lines[1].clear();
  m_leadIn = 0;
  m_cursorTime = 0;
  m_cursorFirst = true;
  m_lineX[0] = m_lineX[1] = 0;
  m_lineWidth[0] = m_lineWidth[1] = 0;
  // The entries point at the words dropped above, so they must go too.
  m_draw.clear();
  getGeometryBuffer().reset();
}

void CGuiWndLyric::populateGeometryBuffer() {
  buildDrawList();
  renderDrawList(getGeometryBuffer(), m_draw);
}

// Adds every word twice with complementary clips that meet at the split, so the colour can change
// in the middle of a character. With line x 130, width 200 and progress 0.25 the split lies at
// 180.
void CGuiWndLyric::drawKtvLine(int line, float y, const CEGUI::Font* font) {
  const CEGUI::Sizef size = getPixelSize();
  const CEGUI::Rectf base(CEGUI::Vector2f(0, y), size);
  const float progress = line == 0 ? m_firstProgress : m_secondProgress;
  const float split = m_lineWidth[line] * progress + m_lineX[line];
  CEGUI::Rectf sung = base;
  sung.right(split);
  CEGUI::Rectf unsung = base;
  unsung.left(split);
  for (const _tGuiLyricInfo& word : m_lines[line]) {
    const CEGUI::Vector2f at(word.x + m_lineX[line], y);
    addText(m_draw, font, &word.text, at, 1.5f, 1.5f, &sung, sungColours());
    addText(m_draw, font, &word.text, at, 1.5f, 1.5f, &unsung, unsungColours());
  }
}

const GuiDrawList& CGuiWndLyric::buildDrawList() {
  m_draw.clear();
  const CEGUI::Sizef size = getPixelSize();
  if (m_ktvLayout) {
    if (!m_ktvFont) m_ktvFont = findFont(kFont);
    if (m_ktvFont) {
      drawKtvLine(0, 3, m_ktvFont);
      drawKtvLine(1, 36, m_ktvFont);
    }
    if (!m_cursorImage) m_cursorImage = skinImage("ImageLyricCursor");
    if (m_cursorImage && m_firstProgress < 1.0f && !(m_secondProgress > 1.0f)) {
      const int line = m_cursorFirst ? 0 : 1;
      const float l = m_lineX[line];
      const float p = line == 0 ? m_firstProgress : m_secondProgress;
      const float y = line == 0 ? 3.0f : 36.0f;
      // x is the image's right edge. Once the line has progress it follows the colour split;
      // before that it moves from 100 pixels left of the line at lead-in 0 to the line's start at
      // 1. The clip also begins at that left point, so the image emerges from it gradually.
      const float x = p > 0 ? m_lineWidth[line] * p + l : l - 100 + 100 * m_leadIn;
      const CEGUI::Sizef image = GuiSkinSizes::get("ImageLyricCursor");
      const CEGUI::Rectf clip(CEGUI::Vector2f(l - 100, y), CEGUI::Sizef(800, image.d_height));
      addImage(m_draw, m_cursorImage, CEGUI::Rectf(CEGUI::Vector2f(x - image.d_width, y), image),
               CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)), &clip);
    }
  } else {
    if (!m_scoreFont) m_scoreFont = findFont(kFont);
    if (!m_scoreFont) return m_draw;
    const CEGUI::Rectf base(CEGUI::Vector2f(6, 6), CEGUI::Sizef(size.d_width - 12, size.d_height - 12));
    // Here progress runs over the window's inner width, not over the text: a 412 pixel wide window
    // at 0.25 splits at 6 + 400 * 0.25 = 106.
    const float split = base.left() + (base.right() - base.left()) * m_firstProgress;
    CEGUI::Rectf sung = base;
    sung.right(split);
    CEGUI::Rectf unsung = base;
    unsung.left(split);
    for (const _tGuiLyricInfo& word : m_lines[0]) {
      if (!(word.x > -20 && word.x < size.d_width - 12)) continue;
      const CEGUI::Vector2f at(static_cast<float>(word.x), 6);
      addText(m_draw, m_scoreFont, &word.text, at, 1.0f, 1.0f, &sung, sungColours());
      addText(m_draw, m_scoreFont, &word.text, at, 1.0f, 1.0f, &unsung, unsungColours());
    }
  }
  return m_draw;
}

CSongBegin::CSongBegin(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}

CSongBegin::~CSongBegin() = default;

// Stores the digits lowest first, so 120 becomes Grade0, Grade2, Grade1, and buildDrawList walks
// them backwards. Values below 1 show a single zero.
void CSongBegin::setNumber(int value) {
  m_digits.clear();
  if (value < 1) {
    m_digits.push_back("Grade0");
  } else {
    for (; value > 0; value /= 10) {
      char name[16];
      std::snprintf(name, sizeof name, "Grade%d", value % 10);
      m_digits.push_back(name);
    }
  }
  invalidate();
}

void CSongBegin::updateCountDown(float now) {
  if (m_stepsLeft == 0) return;
  // Takes at most one step per call, once more than a quarter of the duration has passed. The next
  // quarter counts from this call's time, so a late call delays the steps after it.
  if (m_duration * 0.25f < now - m_lastStep) {
    m_lastStep = now;
    --m_stepsLeft;
    invalidate();
  }
}

void CSongBegin::clear() {
  m_digits.clear();
  m_duration = 0;
  m_lastStep = 0;
  m_draw.clear();
  getGeometryBuffer().reset();
}

const GuiDrawList& CSongBegin::buildDrawList() {
  m_draw.clear();
  float x = 0;
  for (auto it = m_digits.rbegin(); it != m_digits.rend(); ++it) {
    const CEGUI::Image* image = skinImage(*it);
    // A digit without an image takes no room; the following digits move left.
    if (!image) continue;
    const CEGUI::Sizef size = naturalSize(image);
    addImage(m_draw, image, CEGUI::Rectf(CEGUI::Vector2f(x, 3), size), CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)));
    x += size.d_width;
  }
  return m_draw;
}

void CSongBegin::populateGeometryBuffer() {
  getGeometryBuffer().reset();
  buildDrawList();
  renderDrawList(getGeometryBuffer(), m_draw);
}

CGuiWaveEffect::CGuiWaveEffect(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  for (Particle& p : m_particles) {
    p.x = p.y = 0;
    p.colour = CEGUI::Colour(1, 1, 1, 1);
    p.image.clear();
  }
  m_initialised = true;
}

CGuiWaveEffect::~CGuiWaveEffect() = default;

void CGuiWaveEffect::populateGeometryBuffer() {
  if (m_stopped) return;
}

CGuiWndLyricFactory::CGuiWndLyricFactory() : CEGUI::WindowFactory(CGuiWndLyric::WidgetTypeName) {}
CEGUI::Window* CGuiWndLyricFactory::createWindow(const CEGUI::String& name) { return new CGuiWndLyric(d_type, name); }
void CGuiWndLyricFactory::destroyWindow(CEGUI::Window* window) { delete window; }

CSongBeginFactory::CSongBeginFactory() : CEGUI::WindowFactory(CSongBegin::WidgetTypeName) {}
CEGUI::Window* CSongBeginFactory::createWindow(const CEGUI::String& name) { return new CSongBegin(d_type, name); }
void CSongBeginFactory::destroyWindow(CEGUI::Window* window) { delete window; }

CGuiWaveEffectFactory::CGuiWaveEffectFactory() : CEGUI::WindowFactory(CGuiWaveEffect::WidgetTypeName) {}
CEGUI::Window* CGuiWaveEffectFactory::createWindow(const CEGUI::String& name) {
  return new CGuiWaveEffect(d_type, name);
}
void CGuiWaveEffectFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Gui
