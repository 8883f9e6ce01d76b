#pragma once
// Exported base of the windows that show a player's record.
#include "gui/GuiRecords.h"

class VELA_FORMS_API IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiBasePublic);
  // Empty unless the window has a use for the record.
  virtual void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info);
};
