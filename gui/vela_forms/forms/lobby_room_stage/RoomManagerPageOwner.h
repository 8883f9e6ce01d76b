#pragma once
// What the room manager's pages ask of the window that holds them.
#include "gui/IGuiRoomWindows.h"

class IGuiMgr;

class IRoomManagerPageOwner {
 public:
  virtual ~IRoomManagerPageOwner() = default;
  // The window's listener; null while none is set.
  virtual IGuiRoomManager::IListener* listener() const = 0;
  // The window manager, for role names; null while none is set.
  virtual IGuiMgr* guiMgr() const = 0;
  // The window's save button.
  virtual void setSaveEnabled(bool enabled) = 0;
};
