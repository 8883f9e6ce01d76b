/*
 * Lays the items of a rich-text edit out on one line and scrolls by whole items to follow the
 * caret. Key and character input goes to the base edit first; _updateShow then recomputes item
 * boxes, caret position and firstVisible. _scrollOffset turns firstVisible into the shift used for
 * drawing and hit testing.
 */
#include "stagecore/CCiCoreUiExSingleEdit.h"

#include <algorithm>

namespace Ci {

const CEGUI::String CCiCoreUiExSingleEdit::WidgetTypeName("CiCoreUiExSingleEdit");

CCiCoreUiExSingleEdit::CCiCoreUiExSingleEdit(const CEGUI::String& type, const CEGUI::String& name)
    : CCiCoreUiExEdit(type, name) {}

// An index outside the list, as in an empty edit, gives 0 instead of reading past the items.
float CCiCoreUiExSingleEdit::getScrollX() const {
  return firstVisible >= 0 && firstVisible < static_cast<int>(items.size()) ? items[firstVisible]->left : 0.0f;
}

void CCiCoreUiExSingleEdit::_updateShow() {
  // Room for the caret is held back, so a caret right behind the last fitting item still lies
  // inside the window.
  const float lineWidth = getPixelSize().d_width - cursorWidth;
  const int n = static_cast<int>(items.size());
  if (n == 0) {
    caretX = 0;
    firstVisible = 0;
    caretY = 0;
    caret = 0;
    invalidate();
    return;
  }
  float lineHeight = cursorHeight;
  for (ItemObject* item : items) lineHeight = std::max(lineHeight, item->height);
  float x = 0;
  for (ItemObject* item : items) {
    item->left = x;
    item->right = x + item->width;
    item->top = lineHeight - item->height;
    item->bottom = item->top + item->height;
    x = item->right;
  }
  if (caret > 0) {
    const int k = caret - 1;
    caretX = items[k]->right;
    caretY = lineHeight - cursorHeight;
    if (k < firstVisible) firstVisible = k;
    if (firstVisible >= n) firstVisible = n - 1;
    // With three items 40 wide, lineWidth 100 and the caret at the end, 120 - 0 is too wide, so
    // firstVisible goes from 0 to 1, where 120 - 40 fits.
    while (items[k]->right - items[firstVisible]->left > lineWidth) {
      if (++firstVisible >= n) {
        firstVisible = n - 1;
        break;
      }
    }
    // Show as much of the line before the first visible item as the tail leaves room for.
    const float end = items[n - 1]->right;
    if (end - items[firstVisible]->left <= lineWidth) {
      while (firstVisible > 0) {
        --firstVisible;
        if (end - items[firstVisible]->left > lineWidth) {
          ++firstVisible;
          break;
        }
      }
    }
  } else {
    caretX = 0;
    caretY = 0;
    firstVisible = 0;
  }
  invalidate();
}

CEGUI::Vector2f CCiCoreUiExSingleEdit::_scrollOffset() const { return CEGUI::Vector2f(getScrollX(), 0.0f); }

void CCiCoreUiExSingleEdit::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  _pressAt(e);
}

void CCiCoreUiExSingleEdit::onMouseMove(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseMove(e);
  _dragTo(e);
}

void CCiCoreUiExSingleEdit::onKeyDown(CEGUI::KeyEventArgs& e) {
  // The base handler has to run first, so that the layout works on the items and caret it leaves
  // behind.
  CCiCoreUiExEdit::onKeyDown(e);
  _updateShow();
}

void CCiCoreUiExSingleEdit::onCharacter(CEGUI::KeyEventArgs& e) {
  CCiCoreUiExEdit::onCharacter(e);
  _updateShow();
}

void CCiCoreUiExSingleEdit::populateGeometryBuffer() { _paintItems(); }

CEGUI::Window* CCiCoreUiExSingleEditFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExSingleEdit(d_type, name);
}

void CCiCoreUiExSingleEditFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
