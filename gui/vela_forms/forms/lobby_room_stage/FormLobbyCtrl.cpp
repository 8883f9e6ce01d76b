#include "vela_forms/forms/lobby_room_stage/FormLobbyCtrl.h"

CGuiFormLobbyCtrl::CGuiFormLobbyCtrl() = default;
CGuiFormLobbyCtrl::~CGuiFormLobbyCtrl() = default;

void CGuiFormLobbyCtrl::setListener(void* listener) { m_listener = static_cast<IGuiLobbyCtrl::IListener*>(listener); }

void CGuiFormLobbyCtrl::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormLobbyCtrl::enableButtons() {}
void CGuiFormLobbyCtrl::reset(int /*page*/) {}
void CGuiFormLobbyCtrl::setMissionButtonPlain(bool /*plain*/) {}
void CGuiFormLobbyCtrl::setBusy(bool /*busy*/) {}
void CGuiFormLobbyCtrl::setWaiting(bool /*waiting*/) {}
void CGuiFormLobbyCtrl::setButtonEnabled(int /*n*/, bool /*enabled*/) {}
