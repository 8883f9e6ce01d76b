#pragma once
// What the shop and the pack share: the goods pictures, kept in the list of picture
// imagesets so that the shop can unload them; the digit rule of their page boxes; the
// preview avatar placed into the form.
#include <string>

#include <CEGUI/CEGUI.h>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {

// "set:%s image:full_image" of the imageset made from the picture file, whose name goes
// to `CGuiImageFiles::getList`; empty for an empty file name or a picture that cannot be
// loaded.
VELA_FORMS_API CEGUI::String goodsPicture(const std::string& file);

// Empty, or up to maxDigits decimal digits; the lone "0" only when allowed.
VELA_FORMS_API bool isDigitsText(const std::string& text, size_t maxDigits, bool loneZero);

// The preview turns by this much per second of holding a turn button.
const float TurnPerSecond = 1.5f;

// Which of the form's turn buttons is held: 1 "/ButtonRight" (it wins when both are),
// -1 "/ButtonLeft", 0 neither.
VELA_FORMS_API int heldTurn(const CEGUI::String& formName);

// The window named by the text of the form's "/LayoutAutoLoad2" becomes a child of the
// form with the placeholder's area, in front and shown; nothing without either window.
VELA_FORMS_API void placePreviewWindow(const CEGUI::String& formName);

}  // namespace Gui
