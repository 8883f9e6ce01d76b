#pragma once
// What the pages of the setup window ask of the window that holds them.
#include "gui/IGuiShellWindows.h"

class IGuiMgr;

class ISetupOwner {
 public:
  virtual ~ISetupOwner() = default;
  virtual IGuiMgr* guiMgr() const = 0;
  virtual IGuiSetup::IListener* listener() const = 0;
};
