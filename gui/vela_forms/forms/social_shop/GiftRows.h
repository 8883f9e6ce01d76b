#pragma once
// What the room gifts panel and the gift sending dialog share: the gift pictures of
// their rows, the two special gifts a room may hide, the drop-down of usual counts and
// the checks of the count boxes.
#include <string>

#include <CEGUI/CEGUI.h>

#include "vela_forms/core/ListCtrl.h"

namespace Gui {

// "set:%s image:full_image" of the imageset made from the picture file; empty for an
// empty file name or a picture that cannot be loaded.
VELA_FORMS_API CEGUI::String giftPicture(const std::string& file);

// The first row keyed by the id gets the picture as its only image; nothing happens
// without such a row or picture.
VELA_FORMS_API void setRowPicture(Core::ListCtrl& list, int id, const std::string& file);
// The same with a picture already made ("set:%s image:full_image").
VELA_FORMS_API void setRowImage(Core::ListCtrl& list, int id, const CEGUI::String& picture);

// Gifts 200001 and 200002 are left out while the room hides them.
VELA_FORMS_API bool isHiddenGift(int id, bool hideSpecial);

// Empties the list, then one item per usual count (1, 38, 88, 99, 888, 999, 1314).
VELA_FORMS_API void fillCountList(CEGUI::Window* list);

// A text item with the "Skin2" selection brush and the id.
VELA_FORMS_API CEGUI::ListboxTextItem* brushedItem(const CEGUI::String& text, int id,
                                                   const char* brush = "set:Skin2 image:ImageSelectionBrush");

// Hidden when shown, else shown and activated.
VELA_FORMS_API void toggleList(CEGUI::Window* list);

// Empty, or 1 to maxDigits digits; a leading '0' only when allowed.
VELA_FORMS_API bool isCountText(const std::string& text, size_t maxDigits, bool leadingZero);

// A box's typed text is kept as its last accepted text when accepted; else the box gets
// the last accepted text back.
VELA_FORMS_API void keepOrRestore(Core::Window& window, int editIndex, const std::string& typed, bool accepted,
                                  std::string& last);

// The selected item's text of a drop-down into the window's edit box; the list is hidden.
VELA_FORMS_API void pickIntoEdit(CEGUI::Window* list, Core::Window& window, int editIndex);

// The value of the leading decimal digits; 0 when there are none.
VELA_FORMS_API int leadingNumber(const std::string& text);

}  // namespace Gui
