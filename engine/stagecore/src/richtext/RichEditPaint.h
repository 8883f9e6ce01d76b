#pragma once
// The painter and hit test the rich-text edits share (library internal).
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/CCiCoreUiExEdit.h"

namespace Ci {

class CUiAniMgr;

// What the concrete edits hand to the shared painter (library internal).
struct RichEditPaint {
  float offsetX = 0.0f;  // subtracted from every x
  float offsetY = 0.0f;  // subtracted from every y
  int first = 0;         // first item drawn
  int selLow = -1;       // selected range, -1 without selection
  int selHigh = -1;
  bool caretShown = false;
  CEGUI::String caretImage;  // "set/image"
  float caretX = 0.0f, caretY = 0.0f, caretW = 0.0f, caretH = 0.0f;
};
// Draws the items and the caret into the window's geometry; moves animated images
// through their "Position" key frame 0.
void paintRichEdit(CEGUI::Window* window, const std::vector<CCiCoreUiExEdit::ItemObject*>& items,
                   const RichEditPaint& how, CUiAniMgr* aniMgr);
// Index of the first item from `first` whose box holds the point (edges included),
// or the item count.
int hitRichEdit(const std::vector<CCiCoreUiExEdit::ItemObject*>& items, int first, float x, float y);

}  // namespace Ci
