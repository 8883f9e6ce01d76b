#include "vela_forms/forms/lobby_room_stage/FormRoomList.h"

CGuiFormRoomList::CGuiFormRoomList() = default;
CGuiFormRoomList::~CGuiFormRoomList() = default;

void CGuiFormRoomList::setListener(void* listener) { m_listener = static_cast<IGuiRoomList::IListener*>(listener); }

void CGuiFormRoomList::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormRoomList::addGroup(int /*id*/, const std::string& /*name*/, bool /*add*/,
                                const std::vector<int>& /*roomIds*/) {}
void CGuiFormRoomList::updateGroup(int /*id*/, const std::string& /*name*/, bool /*add*/,
                                   const std::vector<int>& /*roomIds*/) {}
void CGuiFormRoomList::removeGroup(const std::string& /*name*/) {}
void CGuiFormRoomList::clearGroups() {}
void CGuiFormRoomList::show() { note("show"); }
void CGuiFormRoomList::addRoom(const Gui::_tGuiRoomInfo& /*room*/) {}
void CGuiFormRoomList::showSearchResult(const int& /*result*/, const std::vector<std::string>& /*keys*/) {}
void CGuiFormRoomList::clearRooms() { note("clearRooms"); }
void CGuiFormRoomList::removeRoom(int /*roomId*/) {}
void CGuiFormRoomList::setShowGenderColumns(bool /*show*/) {}
void CGuiFormRoomList::showWindow() {}
void CGuiFormRoomList::hide() {}
void CGuiFormRoomList::setBusy(bool /*busy*/) {}
void CGuiFormRoomList::setWaiting(bool /*waiting*/) {}
void CGuiFormRoomList::disableAll() {}
void CGuiFormRoomList::enableAll() {}
void CGuiFormRoomList::setItemEnabled(int /*index*/, bool /*enabled*/) {}
void CGuiFormRoomList::refresh() {
  note("refresh");
  if (m_listener) m_listener->onRefresh();
}
void CGuiFormRoomList::notifyClose() {
  note("notifyClose");
  if (m_listener) m_listener->onClose();
}
