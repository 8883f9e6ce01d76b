/*
 * Applies the ContractMembers.h macros to the room control, room manager and password window
 * interfaces and their listeners.
 */
#include "gui/IGuiRoomWindows.h"

#include "ContractMembers.h"

VELA_GUI_DEFINE(IGuiRoomControl);
VELA_GUI_DEFINE_LISTENER(IGuiRoomControl);
VELA_GUI_DEFINE(IGuiRoomManager);
VELA_GUI_DEFINE_LISTENER(IGuiRoomManager);
VELA_GUI_DEFINE(IGuiRoomPswConfirm);
VELA_GUI_DEFINE_LISTENER(IGuiRoomPswConfirm);
