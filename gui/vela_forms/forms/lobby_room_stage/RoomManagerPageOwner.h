#pragma once
// What the room manager's pages ask of the window that holds them.
#include "gui/IGuiRoomWindows.h"

class IRoomManagerPageOwner {
 public:
  virtual ~IRoomManagerPageOwner() = default;
  // The window's listener; null while none is set.
  virtual IGuiRoomManager::IListener* listener() const = 0;
  // The window's save button.
  virtual void setSaveEnabled(bool enabled) = 0;
};
