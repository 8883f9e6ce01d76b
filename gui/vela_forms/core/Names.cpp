/*
 * Defines the shared name strings and the storage behind the experience table. The strings are
 * globals built during static initialisation, while the table and its count are function-local
 * statics built on first call.
 */
#include "vela_forms/core/Names.h"

namespace Gui {
namespace Core {
namespace Names {

// The order of static initialisation between source files is not defined, so another file's global
// initialiser must not read these.
const CEGUI::String NormalImage("NormalImage"), HoverImage("HoverImage"), PushedImage("PushedImage"),
    DisabledImage("DisabledImage");
const CEGUI::String NormalImageL("NormalImageL"), NormalImageM("NormalImageM"), NormalImageR("NormalImageR"),
    HoverImageL("HoverImageL"), HoverImageM("HoverImageM"), HoverImageR("HoverImageR"), PushedImageL("PushedImageL"),
    PushedImageM("PushedImageM"), PushedImageR("PushedImageR"), DisabledImageL("DisabledImageL"),
    DisabledImageM("DisabledImageM"), DisabledImageR("DisabledImageR");
// Both constants hold "Image", as ImageKind does below; they differ in use, not in value.
const CEGUI::String Image("Image"), DynamicImageProperty("Image");
const CEGUI::String LayoutAutoLoad("LayoutAutoLoad");
const CEGUI::String Item("Item"), Index("Index"), SheetButton("SheetButton");
const CEGUI::String LayoutSuffix(".layout"), Root("Root"), UIRoot("UIRoot"), UIModalRoot("UIModalRoot");
const CEGUI::String Empty("");
const CEGUI::String Label("Label"), SlashText("/Text"), Edit("Edit"), Number("Number"), ImageKind("Image"),
    DynamicImage("DynamicImage"), Button("Button"), TextButton("TextButton"), Check("Check"), Progress("Progress"),
    VerticalScrollbar("VerticalScrollbar"), HorizontalScrollbar("HorizontalScrollbar");
const CEGUI::String ListCtrl("ListCtrl");

}  // namespace Names

const std::wstring g_emptyWide;

// Returns a reference to the one shared table, so a change by one caller is seen by the others.
std::vector<int>& experienceTable() {
  static std::vector<int> table;
  return table;
}

int& experienceLevelCount() {
  static int count = 0;
  return count;
}

}  // namespace Core
}  // namespace Gui
