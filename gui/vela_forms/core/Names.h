#pragma once
// Names the framework shares, built once when the library loads.
#include <map>
#include <string>
#include <vector>

#include <CEGUI/String.h>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {
namespace Core {
namespace Names {

// Image properties of a button's four states and of its three-part pieces.
extern const CEGUI::String NormalImage, HoverImage, PushedImage, DisabledImage;
extern const CEGUI::String NormalImageL, NormalImageM, NormalImageR, HoverImageL, HoverImageM, HoverImageR,
    PushedImageL, PushedImageM, PushedImageR, DisabledImageL, DisabledImageM, DisabledImageR;
// Image property of a dynamic image.
extern const CEGUI::String Image, DynamicImageProperty;
// Children a layout box loads on demand.
extern const CEGUI::String LayoutAutoLoad;
// Rows of a list, the row-number child, tab buttons of a sheet.
extern const CEGUI::String Item, Index, SheetButton;
// Layout file suffix and the root windows.
extern const CEGUI::String LayoutSuffix, Root, UIRoot, UIModalRoot;
extern const CEGUI::String Empty;
// Kinds of the numbered-child helpers ("/Text" carries its own slash).
extern const CEGUI::String Label, SlashText, Edit, Number, ImageKind, DynamicImage, Button, TextButton, Check, Progress,
    VerticalScrollbar, HorizontalScrollbar;
// Child name of the lobby list's list control.
extern const CEGUI::String ListCtrl;

}  // namespace Names

// The console history's answer when it runs off either end.
extern const std::wstring g_emptyWide;
// The experience table and its level count, filled by the window manager.
VELA_FORMS_API std::vector<int>& experienceTable();
VELA_FORMS_API int& experienceLevelCount();

}  // namespace Core
}  // namespace Gui
