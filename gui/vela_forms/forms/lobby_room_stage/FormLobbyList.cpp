#include "vela_forms/forms/lobby_room_stage/FormLobbyList.h"

CGuiFormLobbyList::CGuiFormLobbyList() = default;
CGuiFormLobbyList::~CGuiFormLobbyList() = default;

void CGuiFormLobbyList::setListener(void* listener) { m_listener = static_cast<IGuiLobbyList::IListener*>(listener); }

void CGuiFormLobbyList::addLobby(const Gui::_tGuiLobbyInfo& /*lobby*/) {}
void CGuiFormLobbyList::updateLobby(const Gui::_tGuiLobbyInfo& /*lobby*/) {}
void CGuiFormLobbyList::removeLobby(int /*id*/) {}
void CGuiFormLobbyList::clearLobbies() {}
void CGuiFormLobbyList::setButtonsEnabled(bool /*enabled*/) {}
void CGuiFormLobbyList::setEnabled(bool /*enabled*/) {}
