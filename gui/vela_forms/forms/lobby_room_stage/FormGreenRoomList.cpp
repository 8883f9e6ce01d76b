#include "vela_forms/forms/lobby_room_stage/FormGreenRoomList.h"

CGuiFormGreenRoomList::CGuiFormGreenRoomList() = default;
CGuiFormGreenRoomList::~CGuiFormGreenRoomList() = default;

void CGuiFormGreenRoomList::setListener(void* listener) {
  m_listener = static_cast<IGuiGreenRoomList::IListener*>(listener);
}

void CGuiFormGreenRoomList::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormGreenRoomList::show() { note("show"); }
void CGuiFormGreenRoomList::showWindow() {}
void CGuiFormGreenRoomList::hide() {}
void CGuiFormGreenRoomList::addRoom(const Gui::_tGuiRoomInfo& /*room*/) {}
void CGuiFormGreenRoomList::showSearchResult(const int& /*result*/, const std::vector<std::string>& /*keys*/) {}
void CGuiFormGreenRoomList::clearRooms() { note("clearRooms"); }
void CGuiFormGreenRoomList::removeRoom(int /*roomId*/) {}
void CGuiFormGreenRoomList::setBusy(bool /*busy*/) {}
void CGuiFormGreenRoomList::setWaiting(bool /*waiting*/) {}
void CGuiFormGreenRoomList::disableAll() {}
void CGuiFormGreenRoomList::enableAll() {}
void CGuiFormGreenRoomList::setButtonEnabled(int /*n*/, bool /*enabled*/) {}
void CGuiFormGreenRoomList::refresh() {
  note("refresh");
  if (m_listener) m_listener->onRefresh();
}
void CGuiFormGreenRoomList::notifyClose() {
  note("notifyClose");
  if (m_listener) m_listener->onClose();
}
