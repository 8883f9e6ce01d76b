/*
 * Draws a list of rich-text items and a caret into a CEGUI window, and finds the item under a
 * point. The caller passes scroll offset, selection and caret state in a RichEditPaint, so nothing
 * is kept between calls. Painting subtracts the offset from item coordinates, whereas the hit test
 * expects a point to which it has already been added.
 */
#include "RichEditPaint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"

namespace Ci {

namespace {
typedef CCiCoreUiExEdit::ItemObject Item;

// ARGB order, so opaque blue; it replaces an item's own text colour or the white tint of an image.
const CEGUI::argb_t kSelected = 0xFF0000FF;

CEGUI::Colour argbColour(CEGUI::argb_t argb) {
  CEGUI::Colour c;
  c.setARGB(argb);
  return c;
}

// Base 16 is fixed, so "FF00FF00" is opaque green with or without a leading "0x". An empty string
// yields 0, a colour with no opacity.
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
  // Updating frame 0 in place keeps repeated paints from piling up key frames; a frame is appended
  // only after the property was missing here.
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(ani->getProp("Position"))) {
    prop->modifyKeyFrame(0, frame);
    return;
  }
  if (!mgr) return;
  if (auto* prop = dynamic_cast<CUiAniProp<std::string>*>(mgr->createAniProp(ani, "Position")))
    prop->addKeyFrame(frame, -1);
}
}  // namespace

// Item boxes must be laid out beforehand, since nothing is measured here. A null aniMgr is
// accepted: animations that already have a "Position" still move, others stay as they are.
void paintRichEdit(CEGUI::Window* window, const std::vector<Item*>& items, const RichEditPaint& how,
                   CUiAniMgr* aniMgr) {
  CEGUI::GeometryBuffer& buffer = window->getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  const int count = static_cast<int>(items.size());
  // A negative first is treated as 0, and a first at or past the count draws no items, though the
  // caret below can still appear.
  for (int i = std::max(how.first, 0); i < count; ++i) {
    Item* item = items[i];
    // -1 in selLow alone switches the selection off; selHigh is then ignored.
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
        // Leaving the switch here skips just this item, where asking for the undefined font would
        // throw and end the whole paint.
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
        // An image that can't be found is skipped in the same way, and the items after it are
        // still drawn.
        if (!img) break;
        const CEGUI::Colour colour = selected ? argbColour(kSelected) : CEGUI::Colour(1, 1, 1, 1);
        // The size comes from the image's texture area, not from the item's right and bottom.
        CeguiCompat::drawImage(window, *img, CEGUI::Rectf(CEGUI::Vector2f(left, top), CeguiCompat::imageAreaSize(*img)),
                               nullptr, CEGUI::ColourRect(colour));
        break;
      }
      case Item::ImageAni:
        moveAni(static_cast<CCiCoreUiExEdit::ItemImageAni*>(item)->ani, aniMgr, static_cast<int>(left),
                static_cast<int>(top));
        break;
      default: break;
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

// Boxes include their edges, so for neighbours spanning 0 to 40 and 40 to 80 a point at x = 40
// belongs to the first. A miss returns the item count, which is 0 for an empty list, so the result
// must be compared with the count before it is used as an index.
int hitRichEdit(const std::vector<Item*>& items, int first, float x, float y) {
  const int count = static_cast<int>(items.size());
  for (int i = std::max(first, 0); i < count; ++i) {
    const Item* item = items[i];
    if (x >= item->left && x <= item->right && y >= item->top && y <= item->bottom) return i;
  }
  return count;
}

}  // namespace Ci
