#pragma once
// The drop-down lists of the shell windows: GBK items with the rows' selection brush.
#include <string>

#include <CEGUI/CEGUI.h>

namespace Gui {

// Adds an item of that text and id, owned by the list.
CEGUI::ListboxTextItem* addListItem(CEGUI::Combobox* list, const std::string& gbk, unsigned id,
                                    void* userData = nullptr);
// Selects the item at that position and shows its text; a position past the end selects
// nothing and empties the text.
void selectListItem(CEGUI::Combobox* list, size_t position);

}  // namespace Gui
