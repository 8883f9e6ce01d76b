#include "vela_forms/forms/lobby_room_stage/FormRoomPswConfirm.h"

CGuiFormRoomPswConfirm::CGuiFormRoomPswConfirm() = default;
CGuiFormRoomPswConfirm::~CGuiFormRoomPswConfirm() = default;

void CGuiFormRoomPswConfirm::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomPswConfirm::IListener*>(listener);
}

void CGuiFormRoomPswConfirm::show(const std::string& /*address*/, unsigned short /*port*/, int /*roomId*/) {}
void CGuiFormRoomPswConfirm::hide() {}
