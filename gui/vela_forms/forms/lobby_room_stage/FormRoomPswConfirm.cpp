/*
 * Keeps a room's address, port and id while the user types, then passes them with the password to
 * the listener in one onConfirm call; hide closes the prompt without calling it.
 */
#include "vela_forms/forms/lobby_room_stage/FormRoomPswConfirm.h"

#include "stagecore/CUtility.h"

CGuiFormRoomPswConfirm::CGuiFormRoomPswConfirm() = default;
CGuiFormRoomPswConfirm::~CGuiFormRoomPswConfirm() = default;

void CGuiFormRoomPswConfirm::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomPswConfirm::IListener*>(listener);
}

void CGuiFormRoomPswConfirm::show(const std::string& address, unsigned short port, int roomId) {
  m_address = address;
  m_port = port;
  m_roomId = roomId;
  // Empties the box so a password typed for an earlier room is not offered here.
  setEditText(0, CEGUI::String(), false);
  showModal();
}

void CGuiFormRoomPswConfirm::hide() {
  Gui::Core::Window::hide();
  endModal();
}

// An empty password goes as it is.
void CGuiFormRoomPswConfirm::onOK() {
  const std::string password = Ci::CUtility::CeguiString2mbc(getEditText(0));
  if (m_listener) m_listener->onConfirm(m_address, m_port, m_roomId, password);
  endModal();
  Gui::Core::Window::hide();
}
