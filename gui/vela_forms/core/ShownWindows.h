#pragma once
// What the screen shows, for the tools that walk the screens: the visible top-level
// windows (the sheet's and the interface root's children, a frame's children in place of
// the frame, the modal root's children) with their rectangles, and the texts their
// visible windows show.
#include <string>
#include <vector>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {
namespace Core {

struct ShownWindow {
  std::string name;  // the top-level window's name
  float left = 0, top = 0, right = 0, bottom = 0;
  // "<window's name>\t<text>" (UTF-8, the text maybe empty) of each visible window below.
  std::vector<std::string> texts;
};

VELA_FORMS_API std::vector<ShownWindow> shownWindows();

// Writes the list to `file` (through a file beside it, renamed, so a reader never sees a
// half-written one): a line "W <name> <left> <top> <right> <bottom>" per window, each
// followed by its lines "T <window's name>\t<text>". False when it cannot write.
VELA_FORMS_API bool writeShownWindows(const std::string& file);

}  // namespace Core
}  // namespace Gui
