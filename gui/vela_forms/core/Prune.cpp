/*
 * Strips named properties from a whole window tree. makePropertyPruneList() fills a set of names,
 * and pruneWindowProperties() walks a window and its descendants, handing each one to
 * pruneProperties(), which removes the matches one by one. The walk only reads the set, so one set
 * can serve many trees. Once a name is removed from a window, code can no longer get or set that
 * property by name there, so pruning has to come after the last such use.
 */
#include "vela_forms/core/Prune.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/falagard/PropertyDefinitionBase.h>

namespace Gui {
namespace Core {

// Adds to the set without clearing it, so names the caller put in beforehand stay and are pruned
// as well.
void makePropertyPruneList(std::set<std::string>& names) {
  // Names are compared whole and with case. Text and Visible are not listed and so remain usable
  // by name, although TextParsingEnabled is listed. showAsText() is unaffected by that entry,
  // since it calls the window's C++ setter and not the property. Before adding a name, make sure
  // no code or later layout still sets it as a property.
  static const char* const list[] = {"ID",
                                     "Font",
                                     "Alpha",
                                     "Margin",
                                     "Disabled",
                                     "Rotation",
                                     "LookNFeel",
                                     "NonClient",
                                     "XRotation",
                                     "YRotation",
                                     "ZRotation",
                                     "UpdateMode",
                                     "RiseOnClick",
                                     "UnifiedSize",
                                     "UnifiedWidth",
                                     "InheritsAlpha",
                                     "UnifiedHeight",
                                     "AutoRepeatRate",
                                     "DragDropTarget",
                                     "UnifiedMaxSize",
                                     "UnifiedMinSize",
                                     "WindowRenderer",
                                     "AutoRepeatDelay",
                                     "ClippedByParent",
                                     "UnifiedPosition",
                                     "MouseCursorImage",
                                     "UnifiedXPosition",
                                     "UnifiedYPosition",
                                     "CustomTooltipType",
                                     "DestroyedByParent",
                                     "RestoreOldCapture",
                                     "VerticalAlignment",
                                     "TextParsingEnabled",
                                     "HorizontalAlignment",
                                     "InheritsTooltipText",
                                     "ZOrderChangeEnabled",
                                     "AutoRenderingSurface",
                                     "WantsMultiClickEvents",
                                     "DistributeCapturedInputs",
                                     "MouseButtonDownAutoRepeat",
                                     "MouseInputPropagationEnabled",
                                     "StepSize",
                                     "CurrentProgress",
                                     "ReversedProgress",
                                     "VerticalProgress",
                                     "ReadOnly",
                                     "WordWrap",
                                     "BlinkCaret",
                                     "CaratIndex",
                                     "MaxTextLength",
                                     "SelectionStart",
                                     "SelectionLength",
                                     "BlinkCaretTimeout",
                                     "ForceVertScrollbar",
                                     "SelectionBrushImage",
                                     "PageSize",
                                     "OverlapSize",
                                     "DocumentSize",
                                     "EndLockEnabled",
                                     "ScrollPosition",
                                     "VerticalScrollbar",
                                     "HorzFree",
                                     "VertFree",
                                     "HorzRange",
                                     "VertRange",
                                     "HotTracked",
                                     "GroupID",
                                     "Sort",
                                     "MultiSelect",
                                     "ItemTooltips",
                                     "ForceHorzScrollbar",
                                     "RollUpState",
                                     "RollUpEnabled",
                                     "SizingEnabled",
                                     "TitlebarEnabled",
                                     "DragMovingEnabled",
                                     "CloseButtonEnabled",
                                     "EWSizingCursorImage",
                                     "NSSizingCursorImage",
                                     "NESWSizingCursorImage",
                                     "NWSESizingCursorImage",
                                     "SizingBorderThickness",
                                     "DraggingEnabled",
                                     "SortList",
                                     "SingleClickMode",
                                     "ValidationString",
                                     "MaxEditTextLength",
                                     "EditSelectionStart",
                                     "EditSelectionLength",
                                     "MaskCodepoint",
                                     "CurrentValue",
                                     "MaximumValue",
                                     "ClickStepSize",
                                     "VerticalSlider",
                                     "ReversedDirection",
                                     "FadeTime",
                                     "HoverTime",
                                     "DisplayTime"};
  // The set ignores names it already holds, so calling this twice on one set does no harm.
  names.insert(std::begin(list), std::end(list));
}

namespace {

// Handles one window without its children, and expects a window that is not null.
void pruneProperties(const std::set<std::string>& names, CEGUI::Window* window) {
  // Each removal starts a fresh pass, and the loop ends after a pass that removes nothing. With
  // three matching properties it makes four passes: three that remove one each and a last one that
  // finds none.
  for (bool removed = true; removed;) {
    removed = false;
    for (CEGUI::PropertySet::PropertyIterator it = window->getPropertyIterator(); !it.isAtEnd(); ++it) {
      CEGUI::Property* property = it.getCurrentValue();
      // A look can define a property under a listed name, so the type is tested before the name is
      // looked at.
      if (dynamic_cast<CEGUI::PropertyDefinitionBase*>(property)) continue;
      // Kept in a local string, so the name does not depend on the map entry that the removal
      // erases.
      const CEGUI::String name = it.getCurrentKey();
      // The set holds std::string, so the CEGUI name is looked up through its UTF-8 form, which
      // for these ASCII names is the same text.
      if (!names.count(name.c_str())) continue;
      window->removeProperty(name);
      removed = true;
      // The iterator stood on the erased entry and must not be advanced, so the pass is abandoned
      // here.
      break;
    }
  }
}

}  // namespace

// Works from the top down: the window itself first, then each child with its own subtree. A null
// window is ignored.
void pruneWindowProperties(const std::set<std::string>& names, CEGUI::Window* window) {
  if (!window) return;
  pruneProperties(names, window);
  // Pruning changes properties and not the child list, so the indices stay valid during the walk.
  // The recursion goes as deep as the window tree.
  for (size_t i = 0; i < window->getChildCount(); ++i) pruneWindowProperties(names, window->getChildAtIdx(i));
}

}  // namespace Core
}  // namespace Gui
