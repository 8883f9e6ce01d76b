#pragma once
// Texts from outside (the network, another user, a server, a file) shown as they are:
// CEGUI's markup parsing is turned off on the window or list row that shows one.
#include <CEGUI/String.h>

#include "vela_forms/VelaFormsApi.h"

namespace CEGUI {
class Window;
class ListboxTextItem;
}  // namespace CEGUI

namespace Gui {
namespace Core {

// Sets `text` on `window` (skipped when null) with the window's markup parsing off.
VELA_FORMS_API void showAsText(CEGUI::Window* window, const CEGUI::String& text);
// The same for a row of a list box or combo box.
VELA_FORMS_API void showAsText(CEGUI::ListboxTextItem* item, const CEGUI::String& text);
// A new row of a list box or combo box that shows `text` as text.
VELA_FORMS_API CEGUI::ListboxTextItem* plainTextItem(const CEGUI::String& text, unsigned id = 0,
                                                     void* userData = nullptr, bool disabled = false,
                                                     bool autoDelete = true);

}  // namespace Core
}  // namespace Gui
