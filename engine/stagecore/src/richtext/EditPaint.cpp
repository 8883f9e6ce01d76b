// The edit windows' painter and hit test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"

namespace Ci {

namespace {
typedef CCiCoreUiExEdit::ItemObject Item;

// Alpha comes first, so this is opaque blue.
const CEGUI::argb_t kSelected = 0xFF0000FF;

CEGUI::Colour argbColour(CEGUI::argb_t argb) {
  CEGUI::Colour c;
  c.setARGB(argb);
  return c;
}

// Reads the string as hexadecimal ARGB: "FFFF0000" is opaque red. Text without leading hex digits
// makes strtoul return 0, which is fully transparent black.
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
  // The cast gives null both when the property is absent and when it holds another value type;
  // either way the creation path below is taken.
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(ani->getProp("Position"))) {
    prop->modifyKeyFrame(0, frame);
    return;
  }
  // An existing property can be moved without a manager, but a new one can't be created without
  // it.
  if (!mgr) return;
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(mgr->createAniProp(ani, "Position")))
    prop->addKeyFrame(frame, -1);
}
}  // namespace

// Turns the mouse position into the items' coordinates and puts the caret behind the item hit. The
// scroll is added here because _paintItems subtracts it: with the window's left edge at 100, the
// mouse at 130 and a scroll of 40, x is 70.
void CCiCoreUiExEdit::_hitTest(const CEGUI::MouseEventArgs& e) {
  const CEGUI::Rectf outer = getUnclippedOuterRect().get();
  const CEGUI::Vector2f scroll = _scrollOffset();
  const float x = e.position.d_x - outer.left() + scroll.d_x;
  const float y = e.position.d_y - outer.top() + scroll.d_y;
  // The first item from the first visible one whose box holds the point (edges
  // included), or the item count.
  const int count = static_cast<int>(items.size());
  int hit = std::max(firstVisible, 0);
  for (; hit < count; ++hit) {
    const Item* item = items[hit];
    if (x >= item->left && x <= item->right && y >= item->top && y <= item->bottom) break;
  }
  // The caret counts the items before it. Of 5 items, a hit on index 1 gives 2, while a miss gives
  // 5, the end of the text.
  caret = hit < count ? hit + 1 : hit;
}

// Draws from firstVisible to the end of the list, relying on boxes and caret coordinates already
// laid out. The type tag alone decides the static_cast below, so it must match the item's real
// class.
void CCiCoreUiExEdit::_paintItems() {
  const CEGUI::Vector2f scroll = _scrollOffset();
  int selLow = -1, selHigh = -1;
  if (isSelect()) {
    selLow = getSelectedLowObject();
    selHigh = getSelectedHighObject();
  }
  CUiAniMgr* const anis = getUiAniMgr();
  CEGUI::GeometryBuffer& buffer = getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  const int count = static_cast<int>(items.size());
  for (int i = std::max(firstVisible, 0); i < count; ++i) {
    Item* item = items[i];
    // Both ends of the selection are inclusive: low 2 and high 4 mark three items.
    const bool selected = selLow != -1 && i >= selLow && i <= selHigh;
    const float left = item->left - scroll.d_x;
    const float top = item->top - scroll.d_y;
    switch (item->type) {
      case Item::Text:
      case Item::Link: {
        const bool isText = item->type == Item::Text;
        auto* text = isText ? static_cast<ItemText*>(item) : nullptr;
        auto* link = isText ? nullptr : static_cast<ItemLink*>(item);
        const CEGUI::String& font = text ? text->fontName : link->fontName;
        // Text in an undefined font is left out, because FontManager::get throws for an unknown
        // name.
        if (!fonts.isDefined(font)) break;
        const CEGUI::Colour colour = selected ? argbColour(kSelected) : textColour(text ? text->colour : link->colour);
        // The clip is the item's own box shifted by the scroll, so glyphs reaching beyond the
        // measured extent are cut off.
        CEGUI::Rectf clip(left, top, item->right - scroll.d_x, item->bottom - scroll.d_y);
        fonts.get(font).drawText(buffer, text ? text->text : link->showText, CEGUI::Vector2f(left, top), &clip,
                                 CEGUI::ColourRect(colour));
        break;
      }
      case Item::Image: {
        auto* image = static_cast<ItemImage*>(item);
        const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(image->imageset, image->image));
        if (!img) break;
        const CEGUI::Colour colour = selected ? argbColour(kSelected) : CEGUI::Colour(1, 1, 1, 1);
        CeguiCompat::drawImage(this, *img, CEGUI::Rectf(CEGUI::Vector2f(left, top), CeguiCompat::imageAreaSize(*img)),
                               nullptr, CEGUI::ColourRect(colour));
        break;
      }
      case Item::ImageAni:
        // An animated image is not drawn into this buffer; its animation is moved to the item's
        // place. The casts drop the fraction, so 12.7 becomes "x:12".
        moveAni(static_cast<ItemImageAni*>(item)->ani, anis, static_cast<int>(left), static_cast<int>(top));
        break;
      default: break;
    }
  }
  // A selection hides the caret, as do an inactive edit, the off phase of caretVisible and an
  // incomplete image name.
  const bool caretShown = !cursorImageset.empty() && !cursorImage.empty() && active && caretVisible && !isSelect();
  if (caretShown) {
    if (const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(cursorImageset, cursorImage)))
      CeguiCompat::drawImage(this, *img,
                             CEGUI::Rectf(CEGUI::Vector2f(caretX - scroll.d_x, caretY - scroll.d_y),
                                          CEGUI::Sizef(cursorWidth, cursorHeight)),
                             nullptr, CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)));
  }
}

}  // namespace Ci
