/*
 * Fills combo boxes from GBK strings and selects their rows, keeping the edit text in step with
 * the selected row.
 */
#include "vela_forms/shell/SetupLists.h"

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/PlainText.h"

namespace Gui {

CEGUI::ListboxTextItem* addListItem(CEGUI::Combobox* list, const std::string& gbk, unsigned id, void* userData) {
  CEGUI::ListboxTextItem* item = Core::plainTextItem(Ci::CUtility::mbc2CeguiString(gbk), id, userData);
  // The brush is optional: without the image the item is added all the same.
  if (const CEGUI::Image* brush = Ci::CeguiCompat::findImage("set:Skin_Button image:FriendList-ButtonHover"))
    item->setSelectionBrushImage(brush);
  list->addItem(item);
  return item;
}

void selectListItem(CEGUI::Combobox* list, size_t position) {
  list->clearAllSelections();
  // With 3 items, position 3 is already past the end.
  if (position >= list->getItemCount()) {
    list->setText(CEGUI::String());
    return;
  }
  list->setItemSelectState(position, true);
  Core::showAsText(list, list->getListboxItemFromIndex(position)->getText());
}

}  // namespace Gui
