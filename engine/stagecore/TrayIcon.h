#pragma once
// The engine core's notification-area icon: one icon per (window, callback message),
// shown through the platform's tray icon.
#include <cstdint>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CTrayIcon {
 public:
  typedef uintptr_t Window;  // the owning window's handle, used as a key
  enum _eCommand : uint32_t { eAdd = 0, eModify = 1, eDelete = 2 };

  virtual ~CTrayIcon();

  // eAdd shows a new icon (fails when the window and message have one), eModify
  // replaces the icon of an existing entry, eDelete removes it. `iconPath` may be null
  // (an entry without a picture); the tip is not used. 1 on success, 0 on failure.
  static int add(Window window, unsigned int callbackMessage, const char* iconPath, const wchar_t* tip,
                 uint32_t command);
  // add with no icon, no tip and eDelete.
  static int remove(Window window, unsigned int callbackMessage);
  // Menus come from resources of a Windows module, which this system does not have:
  // no menu can be loaded, so nothing is shown and the result is 0.
  static int showPopupMenu(Window window, const wchar_t* menuName, int32_t x, int32_t y, int32_t subMenu, void* module);
};

}  // namespace Ci
