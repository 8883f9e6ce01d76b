/*
 * Drives the client's title bar: which buttons and signal image show, the blinking, the drag
 * reports and the scrolling notice. Button presses and drags go out through the listener, while
 * the pointer state is also written into an integer supplied by the caller. The notice works in
 * two stages: setMarkupLine only stores the text, and scrollMarquee, which must be called
 * repeatedly, has layOutNotice turn it into items at the start of a pass and then redraws those
 * items at an offset taken from the clock. onTimer moves the blinking alone and has no part in the
 * scrolling.
 */
#include "vela_forms/shell/FormSystemMenu.h"

#include <tinyxml.h>

#include <cstdlib>

#include "base/ICommonMgr.h"
#include "basekit/XmlText.h"
#include "oskit/Clock.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

namespace Compat = Ci::CeguiCompat;

// Looked up by this absolute name, not as a child of the menu's window, so the notice window can
// sit anywhere in the layout.
const char* const CGuiFormSystemMenu::NoticeWindow = "Facebook";

namespace {

const int kButtons = 7;
const int kBlinkImages = 8;

// Stays silent when there is no common manager or no log. The parts are joined without separators,
// so spacing has to come with what and name.
void warn(const std::string& what, const std::string& name) {
  ICommonMgr* mgr = getCommonMgr();
  ICommonLog* log = mgr ? mgr->getLog(1) : nullptr;
  if (!log) return;
  *log << ICommonLog::LC_LIGHTRED << std::string("gui   ：") << what << name << std::string("is present.")
       << std::string("\n");
}

float fontHeight(const CEGUI::Font* font) { return font->getFontHeight(); }

}  // namespace

CGuiFormSystemMenu::CGuiFormSystemMenu() = default;

CGuiFormSystemMenu::~CGuiFormSystemMenu() {
  m_items.clear();
  m_notices.clear();
}

// The suffix brings its own slash, as in "/Button5". The result is null while the form is detached
// or when the layout lacks the window, so callers test it.
CEGUI::Window* CGuiFormSystemMenu::child(const CEGUI::String& suffix) const {
  if (!isAttached()) return nullptr;
  return findCeguiWindow(getWindowName() + suffix);
}

// The states written are 0 when the mouse has left, 1 with the left button down and 2 for a mouse
// over the menu without it. Without a target the state is dropped.
void CGuiFormSystemMenu::writeMouseState(int state) {
  if (m_mouseState) *m_mouseState = state;
}

// ---- buttons, signal, blinking -------------------------------------------------------

void CGuiFormSystemMenu::setMode(const int& mode) {
  for (int n = 1; n <= kButtons; ++n) {
    CEGUI::Window* button = child("/Button" + CEGUI::PropertyHelper<int>::toString(n));
    if (!button) continue;
    button->hide();
    // Modes 0 to 2 show only "/Button6" and "/Button7", modes 3 and 4 show all seven, and other
    // modes none. Each button is hidden first, so nothing is left over from the mode before.
    const bool shown = ((mode >= 0 && mode <= 2) && n >= 6) || mode == 3 || mode == 4;
    if (shown) {
      button->show();
      button->activate();
    }
  }
  if (CEGUI::Window* signal = child("/Image1")) {
    signal->hide();
    if (mode == 3 || mode == 4) signal->show();
  }
}

void CGuiFormSystemMenu::setSignal(int level, const std::string& tooltip) {
  CEGUI::Window* signal = child("/Image1");
  // The tooltip is set for any level, but only if the image window exists. Levels outside 0 to 3
  // change nothing except the tooltip. Levels 1 to 3 change the picture without showing a hidden
  // window; setMode does that.
  if (!signal) return;
  static const char* const images[] = {"set:Skin2 image:SignalPianoBig", "set:Skin2 image:SignalMezzoBig",
                                       "set:Skin2 image:SignalForteBig"};
  if (level == 0) {
    signal->hide();
  } else if (level >= 1 && level <= 3) {
    // An image the skin lacks would break the window's drawing: it is left as it was.
    if (Compat::findImage(images[level - 1]))
      Compat::setProperty(signal, "Image", images[level - 1]);
    else
      warn("WARNING:No image named ", std::string(images[level - 1]) + " ");
  }
  signal->setTooltipText(Ci::CUtility::mbc2CeguiString(tooltip));
}

void CGuiFormSystemMenu::setBlinking(bool on) {
  // Starting from zero puts the first toggle a full interval after the call, because onTimer adds
  // up time even while nothing blinks.
  m_blinkTimer = 0;
  m_blinking = on;
  // The images may be in their visible half when blinking stops.
  if (!on) setBlinkImagesVisible(false);
}

void CGuiFormSystemMenu::setBlinkImagesVisible(bool visible) {
  for (int n = 1; n <= kBlinkImages; ++n) {
    if (CEGUI::Window* image = child("/Button5/Image" + CEGUI::PropertyHelper<int>::toString(n)))
      image->setProperty("Visible", visible ? "True" : "False");
  }
}

void CGuiFormSystemMenu::onTimer(float elapsed) {
  m_blinkTimer += elapsed;
  // The time beyond 0.2 seconds is dropped, so the rate follows the ticks: with ticks of 0.1
  // seconds the images toggle on every third one.
  if (m_blinking && m_blinkTimer > 0.2f) {
    m_blinkTimer = 0;
    // m_blinkPhase holds what the next toggle will write. It begins as false, so the first toggle
    // hides the images and the second shows them.
    setBlinkImagesVisible(m_blinkPhase);
    m_blinkPhase = !m_blinkPhase;
  }
}

// Takes the number in the window's name, from 1, whereas onButton takes an index from 0.
void CGuiFormSystemMenu::setButtonEnabled(int number, bool enabled) {
  if (CEGUI::Window* button = child("/Button" + CEGUI::PropertyHelper<int>::toString(number)))
    button->setEnabled(enabled);
}

void CGuiFormSystemMenu::onButton(int index) {
  if (!m_listener) return;
  switch (index) {
    case 0: m_listener->onClickedBtnShop(); break;
    case 1: m_listener->onClickedBtnShop2(); break;
    case 2: m_listener->onClickedBtnSong(); break;
    case 3: m_listener->onClickedBtnSetup(); break;
    case 4: m_listener->onClickedBtnBack(); break;
    case 5: m_listener->onClickedBtnMinimize(); break;
    case 6: m_listener->onClickedBtnExit(); break;
    default: break;
  }
}

// ---- mouse and drag -------------------------------------------------------------------------

void CGuiFormSystemMenu::setDragDisabled(bool disabled) { m_dragDisabled = disabled; }
// The pointer is kept and written on later mouse events, so the integer must outlive this form or
// be replaced by null before it goes.
void CGuiFormSystemMenu::setMouseStateTarget(int* target) { m_mouseState = target; }

// Ignores m_dragDisabled on purpose of use: once dragging is disabled, onMouseButtonUp returns
// early and neither releases the input nor reports the end, so a drag under way is ended here.
// onDragEnd is sent even if no drag was running.
void CGuiFormSystemMenu::cancelDrag() {
  if (CEGUI::Window* window = getCeguiWindow()) window->releaseInput();
  if (m_listener) m_listener->onDragEnd();
}

void CGuiFormSystemMenu::onZOrderRefreshed() {
  // The parent is raised, which takes the menu along with it.
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !window->getParent()) return;
  window->getParent()->setAlwaysOnTop(true);
  window->getParent()->moveToFront();
}

// Written even while dragging is disabled, unlike the other states.
void CGuiFormSystemMenu::onMouseLeaves() { writeMouseState(0); }

void CGuiFormSystemMenu::onMouseMove(const CEGUI::Vector2f&, const CEGUI::Vector2f&, unsigned sysKeys) {
  if (m_dragDisabled) return;
  writeMouseState((sysKeys & CEGUI::LeftMouse) ? 1 : 2);
}

void CGuiFormSystemMenu::onMouseButtonDown(CEGUI::MouseButton button) {
  if (m_dragDisabled || button != CEGUI::LeftButton) return;
  // With the input captured, the moves and the release still arrive here when the pointer runs off
  // the menu during a drag.
  if (CEGUI::Window* window = getCeguiWindow()) window->captureInput();
  writeMouseState(1);
  if (m_listener) m_listener->onDragStart();
}

void CGuiFormSystemMenu::onMouseButtonUp(CEGUI::MouseButton button) {
  if (m_dragDisabled) return;
  writeMouseState(2);
  // The release of another button updates the state but does not end the drag.
  if (button != CEGUI::LeftButton) return;
  if (CEGUI::Window* window = getCeguiWindow()) window->releaseInput();
  if (m_listener) m_listener->onDragEnd();
}

// ---- the notice line -----------------------------------------------------------------------------

void CGuiFormSystemMenu::setMarkupLine(const std::string& text) {
  // The queue holds one notice at most. The items already laid out stay, so a line on its way
  // finishes its pass and the new text appears with the next one.
  m_notices.clear();
  if (!text.empty()) m_notices.push_back(text);
}

// Fills m_items with pieces centred vertically in the notice window. Their x is 0 throughout,
// because scrollMarquee places them side by side by adding up the widths.
void CGuiFormSystemMenu::layOutNotice(const std::string& text) {
  CEGUI::Window* notice = findCeguiWindow(NoticeWindow);
  if (!notice) return;
  const float height = notice->getUnclippedOuterRect().get().getHeight();
  m_items.clear();
  const CEGUI::Font* font = Gui::findFont("simhei16");
  // Uses the font without a test, so both callers check it for null first.
  auto addText = [&](const CEGUI::String& piece, const CEGUI::Colour& colour) {
    NoticeItem item;
    item.kind = NoticeItem::Text;
    item.text = piece;
    item.font = font;
    const float y = (height - fontHeight(font)) / 2;
    item.position = CEGUI::Vector2f(0, y);
    item.size = CEGUI::Sizef(font->getTextExtent(piece), fontHeight(font));
    item.rect = CEGUI::Rectf(0, y, item.size.d_width, y + item.size.d_height);
    item.colour = colour;
    m_items.push_back(item);
  };
  TiXmlDocument doc;
  // Expects a "msg" element whose children have the type "txt" or "img"; children with another
  // type or none are skipped. Text that does not parse as XML is shown whole, in white.
  if (Co::parseXmlText(text, doc, TIXML_ENCODING_LEGACY)) {
    const TiXmlElement* msg = doc.FirstChildElement("msg");
    for (const TiXmlElement* piece = msg ? msg->FirstChildElement() : nullptr; piece;
         piece = piece->NextSiblingElement()) {
      const char* type = piece->Attribute("type");
      if (!type) continue;
      const std::string kind = type;
      if (kind == "txt") {
        const char* content = piece->GetText();
        if (!font || !content || !*content) continue;
        const char* colour = piece->Attribute("colour");
        // The colour is read as hexadecimal with alpha in the top byte: "FFFF0000" is opaque red,
        // while "FF0000" has alpha 0 and would be invisible. Without the attribute the text is
        // opaque white.
        const uint32_t argb = colour ? static_cast<uint32_t>(std::strtoul(colour, nullptr, 16)) : 0xFFFFFFFFu;
        CEGUI::Colour c;
        c.setARGB(argb);
        piece->Attribute("fontid");
        addText(Ci::CUtility::mbc2CeguiString(content), c);
      } else if (kind == "img") {
        const char* set = piece->Attribute("set");
        const char* image = piece->Attribute("image");
        const std::string setName = set ? set : "";
        const std::string imageName = image ? image : "";
        const CEGUI::String cset = Ci::CUtility::mbc2CeguiString(setName);
        // A missing set or image costs only this piece; the rest of the line is still laid out. An
        // absent attribute counts as an empty name.
        if (!Compat::isImagesetDefined(cset)) {
          warn("WARNING:No imageset named ", setName);
          continue;
        }
        const CEGUI::Image* found =
            Compat::findImage(Compat::imageName(cset, Ci::CUtility::mbc2CeguiString(imageName)));
        if (!found) {
          warn("WARNING:No image named ", imageName);
          continue;
        }
        NoticeItem item;
        item.kind = NoticeItem::Image;
        item.image = found;
        item.size = Compat::imageAreaSize(*found);
        // A picture 20 high in a window 30 high starts at y = 5. One higher than the window gets a
        // negative y and sticks out equally above and below.
        const float y = (height - item.size.d_height) / 2;
        item.position = CEGUI::Vector2f(0, y);
        item.rect = CEGUI::Rectf(0, y, item.size.d_width, y + item.size.d_height);
        item.colour = CEGUI::Colour(1, 1, 1, 1);
        m_items.push_back(item);
      }
    }
  } else if (font) {
    addText(Ci::CUtility::mbc2CeguiString(text), CEGUI::Colour(1, 1, 1, 1));
  }
}

void CGuiFormSystemMenu::scrollMarquee() {
  // Done on every call, even when there is no notice to scroll.
  if (CEGUI::Window* window = getCeguiWindow()) window->setEnabled(true);
  if (m_notices.empty()) return;
  CEGUI::Window* notice = findCeguiWindow(NoticeWindow);
  if (!notice) return;
  const float width = notice->getPixelSize().d_width;
  const uint32_t now = Os::tickCount();
  if (!m_scrollStarted) {
    m_scrollStarted = true;
    m_offset = width;
    m_passStart = now;
    m_passDue = true;
  }
  // A pass starts the first time and after the line has left on the left; the offset
  // alone cannot tell, as it stands at the width while a pass begins.
  if (m_passDue || width < m_offset) {
    m_passDue = false;
    m_passStart = now;
    ++m_passes;
    layOutNotice(m_notices.front());
  }
  // The line moves one pixel per 12 ticks. In a window 600 wide it enters at 600, reaches the left
  // edge after 7200 ticks and stands at -600 after 14400. The unsigned difference stays right when
  // the tick counter wraps around, and taking the offset from the clock keeps the speed
  // independent of how often this is called.
  m_offset = width - static_cast<float>(static_cast<uint32_t>(now - m_passStart)) / 12.0f;

  m_draw.clear();
  float x = m_offset;
  for (const NoticeItem& item : m_items) {
    const CEGUI::ColourRect colours(item.colour);
    if (item.kind == NoticeItem::Text) {
      Gui::addText(m_draw, item.font, &item.text, CEGUI::Vector2f(x + item.position.d_x, item.position.d_y), 1, 1,
                   nullptr, colours);
    } else {
      const CEGUI::Rectf area(CEGUI::Vector2f(x + item.position.d_x, item.position.d_y), item.size);
      // The clip rectangle was laid out for x = 0 and has to travel with the picture.
      const CEGUI::Rectf clip(item.rect.left() + x, item.rect.top(), item.rect.right() + x, item.rect.bottom());
      Gui::addImage(m_draw, item.image, area, colours, &clip);
    }
    // Pieces follow each other without a gap.
    x += item.rect.getWidth();
  }
  // Geometry is added to what the buffer holds, so without the reset the earlier positions would
  // stay visible. The surface must then be invalidated for the new content to be drawn.
  notice->getGeometryBuffer().reset();
  Gui::renderDrawList(notice->getGeometryBuffer(), m_draw);
  notice->invalidateRenderingSurface();

  // The pass ends once the offset has run a full window width past the left edge. The next call
  // sees m_passDue and lays out the front notice again, which by then may be a newer text.
  if (m_offset <= -width) {
    m_offset = width;
    m_passDue = true;
  }
}
