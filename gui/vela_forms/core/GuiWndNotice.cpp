/*
 * Shows queued and repeating notice texts in two CEGUI windows, a box and a ticker. Each keeps its
 * own repeating text, queue and clocks, and updateNotice(dt) drives them: it advances the clocks,
 * moves the running pass and starts the next one when a text is due. startPass and endPass switch
 * between showing and waiting. Drawing is separate: populateGeometryBuffer rebuilds the draw list
 * from the current text and renders it. The list points at strings held by the window, so those
 * must stay unchanged until it has been rendered.
 */
#include "vela_forms/core/GuiWndNotice.h"

#include <cstring>

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

namespace Gui {

namespace {

const char* const kBoxPrefix = "系统公告(10000)： ";
const char* const kTickerPrefix = "系统公告： ";

CEGUI::ColourRect colour(CEGUI::argb_t argb) { return CEGUI::ColourRect(CEGUI::Colour(argb)); }

// Ascender less descender.
float fontHeight(const CEGUI::Font* font) { return font->getFontHeight(); }

}  // namespace

std::vector<NoticeLine> noticeLines(const std::string& text, int first, int others) {
  std::vector<NoticeLine> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    // The limit for the first line holds until a line has been stored, so skipped bytes at the
    // start don't use it up.
    const int count = lines.empty() ? first : others;
    const std::string piece = Co::CUtility::divideString(text, static_cast<int>(pos), count, 0);
    if (piece.empty()) {
      // A lead byte without its trail byte: dropped.
      ++pos;
      continue;
    }
    lines.push_back({pos, piece.size()});
    pos += piece.size();
  }
  return lines;
}

const CEGUI::String CGuiWndNotice::WidgetTypeName("GuiWndNotice");
// The type name has no final "e"; code or layouts that create the window by type must use this
// exact spelling.
const CEGUI::String CGuiWndStageNotice::WidgetTypeName("GuiWndStageNotic");

CGuiWndNotice::CGuiWndNotice(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  setAlpha(0.5f);
  setAlwaysOnTop(true);
  // Lets mouse input reach the windows beneath, which the always-on-top box would otherwise block
  // while it passes.
  setMousePassThroughEnabled(true);
  setClippedByParent(true);
  m_queue.clear();
}

CGuiWndNotice::~CGuiWndNotice() = default;

const char* CGuiWndNotice::prefix() { return kBoxPrefix; }

void CGuiWndNotice::reserved(const std::string&, int, int) {}

// An empty text removes only the repeating text, a non-zero interval replaces it, and zero seconds
// queues the text for one showing. Nothing starts here; updateNotice picks the text up when its
// clocks allow.
void CGuiWndNotice::addNotice(const std::string& text, int seconds) {
  if (text.empty()) {
    m_repeat.clear();
    m_repeatInterval = 0;
  } else if (seconds != 0) {
    m_repeat = text;
    m_repeatInterval = static_cast<float>(seconds);
  } else {
    m_queue.push_back(text);
  }
}

// The flag freezes updateNotice along with its clocks until show() is called. The class itself
// hides the box through CEGUI::Window::hide() between passes, which leaves the flag alone.
void CGuiWndNotice::hide() {
  m_suppressed = true;
  CEGUI::Window::hide();
}

void CGuiWndNotice::show() {
  m_suppressed = false;
  CEGUI::Window::show();
}

void CGuiWndNotice::clear() {
  m_queue.clear();
  m_repeat.clear();
  m_showing = false;
  m_sinceRepeat = m_idle = m_passTime = m_restTime = 0;
  moveToBack();
  invalidate();
  // Calls the base version so that clearing doesn't suppress later notices.
  CEGUI::Window::hide();
}

void CGuiWndNotice::reset() { clear(); }

void CGuiWndNotice::startPass(const std::string& text) {
  m_current = text;
  m_showing = true;
  // The box starts with its right edge on the parent's left edge and is centred vertically, 55
  // pixels to either side of the middle for a height of 110.
  m_area = CEGUI::URect(CEGUI::UDim(0, static_cast<float>(-m_boxWidth)), CEGUI::UDim(0.5f, -m_boxHeight / 2.0f),
                        CEGUI::UDim(0, 0), CEGUI::UDim(0.5f, m_boxHeight / 2.0f));
  setArea(m_area);
  m_passTime = m_restTime = 0;
  moveToFront();
  CEGUI::Window::show();
}

void CGuiWndNotice::endPass() {
  m_idle = 0;
  m_showing = false;
  moveToBack();
  invalidate();
  CEGUI::Window::hide();
}

void CGuiWndNotice::updateNotice(float dt) {
  if (m_suppressed) return;
  // With nothing to show the clocks stand still, so a text added later still has to wait for the
  // rest of the idle time.
  if (!m_showing && m_repeat.empty() && m_queue.empty()) return;
  m_passTime += dt;
  m_sinceRepeat += dt;
  m_idle += dt;
  if (m_showing) {
    CEGUI::Window* root = Ci::CeguiCompat::getWindow("Root");
    if (!root) return;
    const float w = root->getPixelSize().d_width;
    const float distance = m_passTime * m_speed;
    // Holds the box at the centre by taking back the dt added above, until the rest time is used
    // up. With a root 1024 wide the rest begins past 512 - 100 = 412 pixels, about 9.2 seconds at
    // speed 45, and the pass ends beyond 1024.
    if (distance > w / 2 - m_boxWidth / 2 && m_restTime < m_maxRest) {
      m_restTime += dt;
      m_passTime -= dt;
    } else if (distance > w) {
      endPass();
    } else {
      // The half width subtracted here cancels the 0.5 scale when the parent is as wide as the
      // root, so the left edge lies at distance.
      m_area = CEGUI::URect(CEGUI::UDim(0.5f, distance - w / 2), CEGUI::UDim(0.5f, -m_boxHeight / 2.0f),
                            CEGUI::UDim(0.5f, distance - w / 2 + m_boxWidth), CEGUI::UDim(0.5f, m_boxHeight / 2.0f));
      setArea(m_area);
    }
  }
  // Queued texts also fill the gaps while no repeating text is set.
  if (!m_showing && m_idle > m_idleThreshold) {
    // A due repeating text goes before the queue. m_sinceRepeat also runs during passes, so the
    // interval counts from start to start, but the idle gap after the last pass must be over as
    // well.
    if (!m_repeat.empty() && m_sinceRepeat > m_repeatInterval) {
      m_sinceRepeat = 0;
      startPass(m_repeat);
    } else if (!m_queue.empty()) {
      // Copied because pop_front destroys the queued string before startPass reads it.
      const std::string next = m_queue.front();
      m_queue.pop_front();
      startPass(next);
    }
  }
}

const GuiDrawList& CGuiWndNotice::buildDrawList() {
  m_draw.clear();
  if (!isVisible()) return m_draw;
  const CEGUI::Sizef size = getPixelSize();
  const CEGUI::Rectf window(CEGUI::Vector2f(0, 0), size);
  addImage(m_draw, skinImage("ImageSongWord"),
           CEGUI::Rectf(CEGUI::Vector2f(0, 0), CEGUI::Sizef(static_cast<float>(m_boxWidth), m_boxHeight)),
           colour(0xffffffff), &window);
  const CEGUI::Font* font = findFont("simhei10");
  if (!font) return m_draw;
  m_prefixText = Ci::CUtility::mbc2CeguiString(kBoxPrefix);
  const CEGUI::Rectf prefixClip(CEGUI::Vector2f(8, 8), size);
  addText(m_draw, font, &m_prefixText, CEGUI::Vector2f(8, 8), 1, 1, &prefixClip, colour(0xff00ffff));
  // The prefix shares the first line, so its bytes come off the limit of 30. In GBK it takes 18
  // bytes, which leaves 12 for the text.
  const int first = 30 - static_cast<int>(std::strlen(kBoxPrefix));
  const std::vector<NoticeLine> lines = noticeLines(m_current, first, 30);
  // All lines are converted before the first addText call: a later push_back could move the
  // strings and leave the draw list with dangling pointers.
  m_lineTexts.clear();
  for (const NoticeLine& l : lines)
    m_lineTexts.push_back(Ci::CUtility::mbc2CeguiString(m_current.substr(l.start, l.length)));
  const float prefixX = static_cast<float>(static_cast<int>(font->getTextExtent(m_prefixText, 1.0f)));
  for (size_t i = 0; i < m_lineTexts.size(); ++i) {
    const CEGUI::Vector2f at(i == 0 ? prefixX : 8.0f, 8 + i * fontHeight(font));
    const CEGUI::Rectf clip(at, size);
    addText(m_draw, font, &m_lineTexts[i], at, 1, 1, &clip, colour(0xffff0000));
  }
  return m_draw;
}

void CGuiWndNotice::populateGeometryBuffer() {
  getGeometryBuffer().reset();
  buildDrawList();
  renderDrawList(getGeometryBuffer(), m_draw);
}

CGuiWndStageNotice::CGuiWndStageNotice(const CEGUI::String& type, const CEGUI::String& name)
    : CEGUI::Window(type, name), m_prefix(Ci::CUtility::mbc2CeguiString(kTickerPrefix)) {}

CGuiWndStageNotice::~CGuiWndStageNotice() = default;

// Unlike the box, a repeating text starts at once and replaces a running pass; the queue is kept.
// An empty text ends the repetition but lets the running pass finish.
void CGuiWndStageNotice::showNotice(const std::string& text, int seconds) {
  if (text.empty()) {
    m_repeat.clear();
    m_repeatInterval = 0;
  } else if (seconds != 0) {
    const CEGUI::String converted = Ci::CUtility::mbc2CeguiString(text);
    m_sinceRepeat = 0;
    startPass(converted);
    m_repeat = converted;
    m_repeatInterval = static_cast<float>(seconds);
  } else {
    m_queue.push_back(Ci::CUtility::mbc2CeguiString(text));
  }
}

void CGuiWndStageNotice::clear() {
  m_repeat.clear();
  m_queue.clear();
  m_idle = m_sinceRepeat = 0;
  m_showing = false;
  invalidate();
  hide();
}

void CGuiWndStageNotice::startPass(const CEGUI::String& text) {
  m_current = text;
  if (const CEGUI::Font* font = findFont("simhei16"))
    m_passLength = static_cast<int>(font->getTextExtent(m_current, 1.0f) + getPixelSize().d_width +
                                    static_cast<int>(font->getTextExtent(m_prefix, 1.0f)));
  m_idle = 0;
  m_position = 0;
  m_showing = true;
  setAlpha(0.3f);
  show();
}

void CGuiWndStageNotice::endPass() {
  m_showing = false;
  // Both clocks restart here, so the repeat interval counts from the end of a pass, whichever text
  // it showed.
  m_idle = m_sinceRepeat = 0;
  invalidate();
  hide();
}

void CGuiWndStageNotice::updateNotice(float dt) {
  if (m_current.empty() && m_repeat.empty() && m_queue.empty()) {
    m_showing = false;
    m_idle = m_sinceRepeat = 0;
    invalidate();
    hide();
    return;
  }
  m_sinceRepeat += dt;
  m_idle += dt;
  if (m_showing) {
    if (m_position > m_passLength) endPass();
    m_position = static_cast<int>(m_position + dt * m_speed);
    invalidate();
  }
  if (!m_showing) {
    // With an interval of 60 seconds the queue drains first: a queued text starts after 5 idle
    // seconds, and its end sets the repeat clock back to zero.
    if (!m_repeat.empty() && m_sinceRepeat > m_repeatInterval) {
      m_sinceRepeat = 0;
      startPass(m_repeat);
    } else if (!m_queue.empty() && m_idle > m_idleThreshold) {
      const CEGUI::String next = m_queue.front();
      m_queue.pop_front();
      startPass(next);
    }
  }
}

const GuiDrawList& CGuiWndStageNotice::buildDrawList() {
  m_draw.clear();
  const CEGUI::Sizef size = getPixelSize();
  const CEGUI::Rectf window(CEGUI::Vector2f(0, 0), size);
  addImage(m_draw, skinImage("ImageSongWord"), window, colour(0xffffffff), &window);
  const CEGUI::Font* font = findFont("simhei16");
  if (!font) return m_draw;
  const float y = (size.d_height - fontHeight(font)) * 0.5f;
  const int prefixWidth = static_cast<int>(font->getTextExtent(m_prefix, 1.0f));
  // At position 0 both texts lie just right of the window; the text follows the prefix by the
  // prefix's width. In a 600 pixel window with a prefix of 100, position 250 puts them at 350 and
  // 450.
  addText(m_draw, font, &m_prefix, CEGUI::Vector2f(size.d_width - m_position, y), 1, 1, &window, colour(0xff00ffff));
  addText(m_draw, font, &m_current, CEGUI::Vector2f(size.d_width + prefixWidth - m_position, y), 1, 1, &window,
          colour(0xffff0000));
  return m_draw;
}

void CGuiWndStageNotice::populateGeometryBuffer() {
  getGeometryBuffer().reset();
  buildDrawList();
  renderDrawList(getGeometryBuffer(), m_draw);
}

CGuiWndNoticeFactory::CGuiWndNoticeFactory() : CEGUI::WindowFactory(CGuiWndNotice::WidgetTypeName) {}
CEGUI::Window* CGuiWndNoticeFactory::createWindow(const CEGUI::String& name) { return new CGuiWndNotice(d_type, name); }
void CGuiWndNoticeFactory::destroyWindow(CEGUI::Window* window) { delete window; }

CGuiWndStageNoticeFactory::CGuiWndStageNoticeFactory() : CEGUI::WindowFactory(CGuiWndStageNotice::WidgetTypeName) {}
CEGUI::Window* CGuiWndStageNoticeFactory::createWindow(const CEGUI::String& name) {
  return new CGuiWndStageNotice(d_type, name);
}
void CGuiWndStageNoticeFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Gui
