#include "stagecore/CCiCoreUiExMultiEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"
#include "stagecore/UiMgr.h"

namespace Ci {

const CEGUI::String CCiCoreUiExMultiEdit::WidgetTypeName("CiCoreUiExMultiEdit");

namespace {
typedef CCiCoreUiExEdit::ItemObject Item;

const CEGUI::argb_t kSelected = 0xFF0000FF;

CEGUI::Colour argbColour(CEGUI::argb_t argb) {
  CEGUI::Colour c;
  c.setARGB(argb);
  return c;
}

CEGUI::Colour textColour(const CEGUI::String& argb) {
  return argbColour(static_cast<CEGUI::argb_t>(std::strtoul(argb.c_str(), nullptr, 16)));
}

// Key frame 0 of the animation's "Position" becomes the point; the property is
// created (and the frame appended) the first time.
void moveAni(CUiAni* ani, CUiAniMgr* mgr, int x, int y) {
  if (!ani) return;
  char value[48];
  std::snprintf(value, sizeof(value), "x:%d y:%d", x, y);
  CUiAniProp<std::string>::KeyFrame frame{0, value};
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(ani->getProp("Position"))) {
    prop->modifyKeyFrame(0, frame);
    return;
  }
  if (!mgr) return;
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(mgr->createAniProp(ani, "Position")))
    prop->addKeyFrame(frame, -1);
}
}  // namespace

// ---------------------------------------------------------------- shared painter

void paintRichEdit(CEGUI::Window* window, const std::vector<Item*>& items, const RichEditPaint& how,
                   CUiAniMgr* aniMgr) {
  CEGUI::GeometryBuffer& buffer = window->getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  const int count = static_cast<int>(items.size());
  for (int i = std::max(how.first, 0); i < count; ++i) {
    Item* item = items[i];
    const bool selected = how.selLow != -1 && i >= how.selLow && i <= how.selHigh;
    const float left = item->left - how.offsetX;
    const float top = item->top - how.offsetY;
    switch (item->type) {
      case Item::Text:
      case Item::Link: {
        const bool isText = item->type == Item::Text;
        auto* text = isText ? static_cast<CCiCoreUiExEdit::ItemText*>(item) : nullptr;
        auto* link = isText ? nullptr : static_cast<CCiCoreUiExEdit::ItemLink*>(item);
        const CEGUI::String& font = text ? text->fontName : link->fontName;
        if (!fonts.isDefined(font)) break;
        const CEGUI::Colour colour = selected ? argbColour(kSelected) : textColour(text ? text->colour : link->colour);
        CEGUI::Rectf clip(left, top, item->right - how.offsetX, item->bottom - how.offsetY);
        fonts.get(font).drawText(buffer, text ? text->text : link->showText, CEGUI::Vector2f(left, top), &clip,
                                 CEGUI::ColourRect(colour));
        break;
      }
      case Item::Image: {
        auto* image = static_cast<CCiCoreUiExEdit::ItemImage*>(item);
        const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(image->imageset, image->image));
        if (!img) break;
        const CEGUI::Colour colour = selected ? argbColour(kSelected) : CEGUI::Colour(1, 1, 1, 1);
        CeguiCompat::drawImage(window, *img, CEGUI::Rectf(CEGUI::Vector2f(left, top), CeguiCompat::imageAreaSize(*img)),
                               nullptr, CEGUI::ColourRect(colour));
        break;
      }
      case Item::ImageAni:
        moveAni(static_cast<CCiCoreUiExEdit::ItemImageAni*>(item)->ani, aniMgr, static_cast<int>(left),
                static_cast<int>(top));
        break;
      default:
        break;
    }
  }
  if (how.caretShown) {
    if (const CEGUI::Image* img = CeguiCompat::findImage(how.caretImage))
      CeguiCompat::drawImage(window, *img,
                             CEGUI::Rectf(CEGUI::Vector2f(how.caretX - how.offsetX, how.caretY - how.offsetY),
                                          CEGUI::Sizef(how.caretW, how.caretH)),
                             nullptr, CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)));
  }
}

int hitRichEdit(const std::vector<Item*>& items, int first, float x, float y) {
  const int count = static_cast<int>(items.size());
  for (int i = std::max(first, 0); i < count; ++i) {
    const Item* item = items[i];
    if (x >= item->left && x <= item->right && y >= item->top && y <= item->bottom) return i;
  }
  return count;
}

// ---------------------------------------------------------------- window

CCiCoreUiExMultiEdit::CCiCoreUiExMultiEdit(const CEGUI::String& type, const CEGUI::String& name)
    : CCiCoreUiExEdit(type, name) {}

void CCiCoreUiExMultiEdit::init(CUiMgr* mgr, const std::string& type, const std::string& name, float width) {
  CCiCoreUiExEdit::init(mgr);
  _createScrollbar(type, name, width);
}

void CCiCoreUiExMultiEdit::init(CUiAniMgr* mgr, const std::string& type, const std::string& name, float width) {
  CCiCoreUiExEdit::init(mgr);
  _createScrollbar(type, name, width);
}

void CCiCoreUiExMultiEdit::_createScrollbar(const std::string& type, const std::string& name, float width) {
  scrollbarWidth = width;
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  // A second init replaces the strip.
  if (scrollbar) {
    CEGUI::Window* old = scrollbar;
    scrollbar = nullptr;
    wm.destroyWindow(old);
  }
  CEGUI::Window* window = wm.createWindow(CUtility::mbc2CeguiString(type), CUtility::mbc2CeguiString(name));
  auto* bar = dynamic_cast<CEGUI::Scrollbar*>(window);
  if (!bar) {
    wm.destroyWindow(window);
    CEGUI_THROW(
        CEGUI::InvalidRequestException("window type '" + CUtility::mbc2CeguiString(type) + "' is no scrollbar"));
  }
  scrollbarName = bar->getName();
  bar->setVisible(true);
  bar->setDocumentSize(0);
  bar->setScrollPosition(0);
  bar->setArea(CEGUI::URect(CEGUI::UDim(1, -scrollbarWidth), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  bar->subscribeEvent(CEGUI::Window::EventDestructionStarted,
                      CEGUI::Event::Subscriber(&CCiCoreUiExMultiEdit::_onScrollbarGone, this));
  bar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                      CEGUI::Event::Subscriber(&CCiCoreUiExMultiEdit::_onScrolled, this));
  addChild(bar);
  scrollbar = bar;
}

bool CCiCoreUiExMultiEdit::_onScrollbarGone(const CEGUI::EventArgs&) {
  scrollbar = nullptr;
  return false;
}

bool CCiCoreUiExMultiEdit::_onScrolled(const CEGUI::EventArgs&) {
  invalidate();
  return false;
}

float CCiCoreUiExMultiEdit::_scrollPosition() const { return scrollbar ? scrollbar->getScrollPosition() : 0.0f; }

void CCiCoreUiExMultiEdit::_updateShow() {
  const float lineWidth = getPixelSize().d_width - cursorWidth - scrollbarWidth;
  const int count = static_cast<int>(items.size());
  if (count == 0) {
    caretX = 0;
    caretY = 0;
    firstVisible = 0;
    caret = 0;
    if (scrollbar) {
      scrollbar->setDocumentSize(0);
      scrollbar->setScrollPosition(0);
    }
  } else {
    float lineTop = 0;
    float firstBaseline = -1;
    int lineStart = 0;
    float x = 0;
    float lineHeight = cursorHeight;
    // Places items [lineStart, end) on the baseline of the line.
    auto closeLine = [&](int end) {
      const float baseline = lineTop + lineHeight;
      if (firstBaseline < 0) firstBaseline = baseline;
      float px = 0;
      for (int i = lineStart; i < end; ++i) {
        Item* item = items[i];
        item->top = baseline - item->height;
        item->bottom = item->top + item->height;
        item->left = px;
        px += item->width;
        item->right = px;
        if (caret == i + 1) {
          caretX = item->right;
          caretY = baseline - cursorHeight;
        }
      }
      lineTop += lineHeight;
    };
    for (int i = 0; i < count; ++i) {
      Item* item = items[i];
      if (x + item->width > lineWidth && i > lineStart) {
        closeLine(i);
        lineStart = i;
        x = 0;
        lineHeight = cursorHeight;
      }
      x += item->width;
      lineHeight = std::max(lineHeight, item->height);
    }
    closeLine(count);
    if (caret == 0) {
      caretX = 0;
      caretY = firstBaseline - cursorHeight;
    }
  }
  _changeScrollbar();
  invalidate();
}

void CCiCoreUiExMultiEdit::_changeScrollbar() {
  if (!scrollbar) return;
  const float view = getPixelSize().d_height;
  const float pos = scrollbar->getScrollPosition();
  if (caretY + cursorHeight - pos > view) {
    if (!items.empty()) {
      scrollbar->setDocumentSize(items.back()->bottom);
      scrollbar->setPageSize(view);
    }
    scrollbar->setScrollPosition(caretY + cursorHeight - view);
  }
}

void CCiCoreUiExMultiEdit::_hitTest(const CEGUI::MouseEventArgs& e) {
  const CEGUI::Rectf outer = getUnclippedOuterRect().get();
  const float x = e.position.d_x - outer.left();
  const float y = e.position.d_y - outer.top() + _scrollPosition();
  const int hit = hitRichEdit(items, firstVisible, x, y);
  caret = hit < static_cast<int>(items.size()) ? hit + 1 : hit;
}

void CCiCoreUiExMultiEdit::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  if (!readOnly && clickCallBack) clickCallBack(e);
  if (e.button != CEGUI::LeftButton) return;
  _hitTest(e);
  selectStart = selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

void CCiCoreUiExMultiEdit::onMouseMove(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseMove(e);
  if (e.sysKeys != CEGUI::LeftMouse) return;
  _hitTest(e);
  selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

void CCiCoreUiExMultiEdit::onMouseWheel(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseWheel(e);
  if (scrollbar && scrollbar->isVisible() && scrollbar->getPageSize() < scrollbar->getDocumentSize()) {
    scrollbar->setScrollPosition(scrollbar->getScrollPosition() - scrollbar->getStepSize() * e.wheelChange);
    ++e.handled;
  }
}

void CCiCoreUiExMultiEdit::onKeyDown(CEGUI::KeyEventArgs& e) {
  CCiCoreUiExEdit::onKeyDown(e);
  _updateShow();
}

void CCiCoreUiExMultiEdit::onCharacter(CEGUI::KeyEventArgs& e) {
  CCiCoreUiExEdit::onCharacter(e);
  _updateShow();
}

void CCiCoreUiExMultiEdit::populateGeometryBuffer() {
  RichEditPaint how;
  how.offsetY = _scrollPosition();
  how.first = firstVisible;
  if (isSelect()) {
    how.selLow = getSelectedLowObject();
    how.selHigh = getSelectedHighObject();
  }
  how.caretShown = !cursorImageset.empty() && !cursorImage.empty() && active && caretVisible && !isSelect();
  how.caretImage = CeguiCompat::imageName(cursorImageset, cursorImage);
  how.caretX = caretX;
  how.caretY = caretY;
  how.caretW = cursorWidth;
  how.caretH = cursorHeight;
  paintRichEdit(this, items, how, getUiAniMgr());
}

// ---------------------------------------------------------------- factory

CEGUI::Window* CCiCoreUiExMultiEditFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExMultiEdit(d_type, name);
}

void CCiCoreUiExMultiEditFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
