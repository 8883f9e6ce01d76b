#include "stagecore/CCiCoreUiExSingleEdit.h"

#include <algorithm>

#include "stagecore/CeguiCompat.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"

namespace Ci {

const CEGUI::String CCiCoreUiExSingleEdit::WidgetTypeName("CiCoreUiExSingleEdit");

CCiCoreUiExSingleEdit::CCiCoreUiExSingleEdit(const CEGUI::String& type, const CEGUI::String& name)
    : CCiCoreUiExEdit(type, name) {}

float CCiCoreUiExSingleEdit::getScrollX() const {
  return firstVisible >= 0 && firstVisible < static_cast<int>(items.size()) ? items[firstVisible]->left : 0.0f;
}

void CCiCoreUiExSingleEdit::_updateShow() {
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

void CCiCoreUiExSingleEdit::_hitTest(const CEGUI::MouseEventArgs& e) {
  const CEGUI::Rectf outer = getUnclippedOuterRect().get();
  const float x = e.position.d_x - outer.left() + getScrollX();
  const float y = e.position.d_y - outer.top();
  const int hit = hitRichEdit(items, firstVisible, x, y);
  caret = hit < static_cast<int>(items.size()) ? hit + 1 : hit;
}

void CCiCoreUiExSingleEdit::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  if (e.button != CEGUI::LeftButton) return;
  _hitTest(e);
  selectStart = selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

void CCiCoreUiExSingleEdit::onMouseMove(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseMove(e);
  if (e.sysKeys != CEGUI::LeftMouse) return;
  _hitTest(e);
  selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

void CCiCoreUiExSingleEdit::onKeyDown(CEGUI::KeyEventArgs& e) {
  CCiCoreUiExEdit::onKeyDown(e);
  _updateShow();
}

void CCiCoreUiExSingleEdit::onCharacter(CEGUI::KeyEventArgs& e) {
  CCiCoreUiExEdit::onCharacter(e);
  _updateShow();
}

void CCiCoreUiExSingleEdit::populateGeometryBuffer() {
  RichEditPaint how;
  how.offsetX = getScrollX();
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

CEGUI::Window* CCiCoreUiExSingleEditFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExSingleEdit(d_type, name);
}

void CCiCoreUiExSingleEditFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
