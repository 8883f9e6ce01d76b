/*
 * Applies the definition macros of ContractMembers.h to the lobby interfaces, to their listeners
 * and to the practice room's create record. IGuiBasePublic::updatePlayerInfo gets an empty body
 * here, so a call that ends in this base version takes the player record and changes nothing.
 */
#include "gui/IGuiLobbyWindows.h"

#include "ContractMembers.h"

VELA_GUI_DEFINE(IGuiBasePublic);
void IGuiBasePublic::updatePlayerInfo(const Gui::_tGuiPlayerInfo&) {}

VELA_GUI_DEFINE(IGuiLobbyList);
VELA_GUI_DEFINE_LISTENER(IGuiLobbyList);
VELA_GUI_DEFINE(IGuiRoomList);
VELA_GUI_DEFINE_LISTENER(IGuiRoomList);
VELA_GUI_DEFINE(IGuiGreenRoomList);
VELA_GUI_DEFINE_LISTENER(IGuiGreenRoomList);
VELA_GUI_DEFINE(IGuiCreateGreenRoom);
VELA_GUI_DEFINE_LISTENER(IGuiCreateGreenRoom);
VELA_GUI_DEFINE_MEMBERS(IGuiCreateGreenRoom::_tCreateInfo, _tCreateInfo);
VELA_GUI_DEFINE(IGuiLobbyCtrl);
VELA_GUI_DEFINE_LISTENER(IGuiLobbyCtrl);
VELA_GUI_DEFINE(IGuiMyInfo);
VELA_GUI_DEFINE_LISTENER(IGuiMyInfo);
VELA_GUI_DEFINE(IGuiRankingList);
VELA_GUI_DEFINE_LISTENER(IGuiRankingList);
VELA_GUI_DEFINE(IGuiMissionStart);
VELA_GUI_DEFINE_LISTENER(IGuiMissionStart);
VELA_GUI_DEFINE(IGuiMissionGuide);
VELA_GUI_DEFINE_LISTENER(IGuiMissionGuide);
