/*
 * Turns lobby records into list rows and passes a double click on to the owner, using the lobby id
 * stored as the row's first number.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlLobbyList.h"

#include "stagecore/CUtility.h"

CGuiCtrlLobbylist::CGuiCtrlLobbylist(IOwner* owner) : m_owner(owner) {}

CGuiCtrlLobbylist::~CGuiCtrlLobbylist() = default;

const char* CGuiCtrlLobbylist::nameColour(bool enabled) { return enabled ? "ffffffff" : "ff7f7f7f"; }

CGuiCtrlLobbylist::Item CGuiCtrlLobbylist::buildRow(const Gui::_tGuiLobbyInfo& lobby, bool enabled) {
  Item row;
  row.texts = {Ci::CUtility::mbc2CeguiString(lobby.lobbyName)};
  row.textColours = {nameColour(enabled)};
  row.numbers = {lobby.lobbyId};
  // Dividing by 3.0 avoids integer division: load 2 fills about 0.67 of the bar, load 3 all of it.
  row.progress = {lobby.lobbyLoad / 3.0};
  row.dynamicImages = {lobby.lobbyLoad};
  return row;
}

void CGuiCtrlLobbylist::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlLobbylist::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

void CGuiCtrlLobbylist::onItemDoubleClicked(int index) {
  setSelected(index);
  // The row may be absent or carry no id, and then nothing is entered.
  const Item* row = getItem(index);
  if (row && !row->numbers.empty() && m_owner) m_owner->enterLobby(row->numbers[0]);
}
