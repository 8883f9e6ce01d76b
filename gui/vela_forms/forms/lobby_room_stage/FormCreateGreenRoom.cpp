#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"

CGuiFormCreateGreenRoom::CGuiFormCreateGreenRoom() = default;
CGuiFormCreateGreenRoom::~CGuiFormCreateGreenRoom() = default;

void CGuiFormCreateGreenRoom::setListener(void* listener) {
  m_listener = static_cast<IGuiCreateGreenRoom::IListener*>(listener);
}

void CGuiFormCreateGreenRoom::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormCreateGreenRoom::setRoomName(const std::string& /*name*/) {}
void CGuiFormCreateGreenRoom::show() {}
void CGuiFormCreateGreenRoom::hide() {}
void CGuiFormCreateGreenRoom::setModeEnabled(bool /*enabled*/) {}
void CGuiFormCreateGreenRoom::setBusy(bool /*busy*/) {}
void CGuiFormCreateGreenRoom::setWaiting(bool /*waiting*/) {}
void CGuiFormCreateGreenRoom::setCancelEnabled(bool /*enabled*/) {}
