#pragma once
// Built-in CEGUI properties the client never touches after a form's layout has set them.
#include <set>
#include <string>

#include "vela_forms/VelaFormsApi.h"

namespace CEGUI {
class Window;
}

namespace Gui {
namespace Core {

VELA_FORMS_API void makePropertyPruneList(std::set<std::string>& names);
// Removes the listed properties from the window and all its descendants; look-and-feel
// property definitions stay whatever their names.
VELA_FORMS_API void pruneWindowProperties(const std::set<std::string>& names, CEGUI::Window* window);

}  // namespace Core
}  // namespace Gui
