/*
 * Wraps the items of an edit window into lines and scrolls them with a bar kept as a child window
 * along the right edge. Keyboard input is applied by the base class first; _updateShow then places
 * the items, turns the caret index into pixels and lets _changeScrollbar bring the caret into
 * view. The bar exists only after an init, and its pointer is dropped when the bar is destroyed,
 * so code here tests it before use. Without a bar the scroll position counts as 0.
 */
#include "stagecore/CCiCoreUiExMultiEdit.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "stagecore/UiMgr.h"

namespace Ci {

const CEGUI::String CCiCoreUiExMultiEdit::WidgetTypeName("CiCoreUiExMultiEdit");

namespace {
typedef CCiCoreUiExEdit::ItemObject Item;
}  // namespace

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
    // Cleared before the destruction, which raises _onScrollbarGone. That handler clears the
    // pointer without asking which bar went, so the old bar has to be gone before the new one is
    // stored.
    scrollbar = nullptr;
    wm.destroyWindow(old);
  }
  CEGUI::Window* window = wm.createWindow(CUtility::mbc2CeguiString(type), CUtility::mbc2CeguiString(name));
  auto* bar = dynamic_cast<CEGUI::Scrollbar*>(window);
  // The type name comes from the caller and may create some other kind of window; that window is
  // destroyed before the throw so it does not leak.
  if (!bar) {
    wm.destroyWindow(window);
    CEGUI_THROW(
        CEGUI::InvalidRequestException("window type '" + CUtility::mbc2CeguiString(type) + "' is no scrollbar"));
  }
  // Read back from the bar, because CEGUI generates a name when it is given an empty one.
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
  // Room for the caret is kept free so that it still fits behind the last item of a full line: 200
  // wide, caret 2 and bar 18 leave 180.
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
        // Items of a line share their bottom edge: in a line with top 40 and height 20, an item 12
        // high spans 48 to 60.
        item->top = baseline - item->height;
        item->bottom = item->top + item->height;
        item->left = px;
        px += item->width;
        item->right = px;
        // The caret index counts the items before it. At a wrap the caret therefore stays at the
        // end of the upper line.
        if (caret == i + 1) {
          caretX = item->right;
          caretY = baseline - cursorHeight;
        }
      }
      lineTop += lineHeight;
    };
    for (int i = 0; i < count; ++i) {
      Item* item = items[i];
      // With a line width of 100, widths 60, 30 and 20 break before the third item. The second
      // condition lets an item wider than the line stand alone instead of closing an empty line.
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
      // The size is set before the position because the scrollbar limits positions to document
      // minus page. With a view of 100 and a caret bottom at 130 the position becomes 30.
      scrollbar->setDocumentSize(items.back()->bottom);
      scrollbar->setPageSize(view);
    }
    scrollbar->setScrollPosition(caretY + cursorHeight - view);
  }
}

CEGUI::Vector2f CCiCoreUiExMultiEdit::_scrollOffset() const { return CEGUI::Vector2f(0.0f, _scrollPosition()); }

void CCiCoreUiExMultiEdit::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  if (!readOnly && clickCallBack) clickCallBack(e);
  _pressAt(e);
}

void CCiCoreUiExMultiEdit::onMouseMove(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseMove(e);
  _dragTo(e);
}

void CCiCoreUiExMultiEdit::onMouseWheel(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseWheel(e);
  if (scrollbar && scrollbar->isVisible() && scrollbar->getPageSize() < scrollbar->getDocumentSize()) {
    scrollbar->setScrollPosition(scrollbar->getScrollPosition() - scrollbar->getStepSize() * e.wheelChange);
    // Counted as handled only when there was something to scroll.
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

void CCiCoreUiExMultiEdit::populateGeometryBuffer() { _paintItems(); }

// ---------------------------------------------------------------- factory

CEGUI::Window* CCiCoreUiExMultiEditFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExMultiEdit(d_type, name);
}

void CCiCoreUiExMultiEditFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
