#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"

CGuiFormRoomControl::CGuiFormRoomControl() = default;
CGuiFormRoomControl::~CGuiFormRoomControl() = default;

void CGuiFormRoomControl::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomControl::IListener*>(listener);
}

void CGuiFormRoomControl::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormRoomControl::clear() {}
void CGuiFormRoomControl::addUser(const Gui::_tGuiRoomUserInfo& /*user*/) {}
void CGuiFormRoomControl::addUserFront(const Gui::_tGuiRoomUserInfo& /*user*/) {}
void CGuiFormRoomControl::insertUserAfter(int /*afterId*/, const Gui::_tGuiRoomUserInfo& /*user*/) {}
void CGuiFormRoomControl::addMember(const Gui::_tGuiRoomUserInfo& /*member*/) {}
void CGuiFormRoomControl::addMemberFront(const Gui::_tGuiRoomUserInfo& /*member*/) {}
void CGuiFormRoomControl::insertMemberAfter(int /*afterId*/, const Gui::_tGuiRoomUserInfo& /*member*/) {}
void CGuiFormRoomControl::addMicOrder(const Gui::_tGuiRoomMicInfo& /*mic*/) {}
void CGuiFormRoomControl::removeUser(int /*id*/) {}
void CGuiFormRoomControl::removeMember(int /*id*/) {}
void CGuiFormRoomControl::removeMicOrder(int /*id*/, int /*unused*/) {}
void CGuiFormRoomControl::updateUserState(const Gui::_tGuiPlayerInfo& /*player*/) {}
void CGuiFormRoomControl::updateUser(const Gui::_tGuiRoomUserInfo& /*user*/) {}
void CGuiFormRoomControl::updateMemberState(const Gui::_tGuiPlayerInfo& /*player*/) {}
void CGuiFormRoomControl::updateMember(const Gui::_tGuiRoomUserInfo& /*member*/) {}
void CGuiFormRoomControl::updateMicOrderState(const Gui::_tGuiPlayerInfo& /*player*/) {}
void CGuiFormRoomControl::updateMicOrder(const Gui::_tGuiRoomMicInfo& /*mic*/) {}
void CGuiFormRoomControl::setMicOrderFlag(bool /*queued*/) {}
void CGuiFormRoomControl::moveMicOrder(int /*id*/, int /*direction*/) {}
void CGuiFormRoomControl::insertMicOrder(int /*afterId*/, const Gui::_tGuiRoomMicInfo& /*mic*/) {}
void CGuiFormRoomControl::setMicButtonsEnabled(bool /*microphone*/, bool /*managers*/) {}
void CGuiFormRoomControl::hideMemberSheet() {}
void CGuiFormRoomControl::showMemberSheet() {}
void CGuiFormRoomControl::setUserImage(Gui::_tGuiUserStamp /*stamp*/, int /*playerId*/) {}
void CGuiFormRoomControl::clearUserImage(int /*playerId*/, int /*list*/) {}
void CGuiFormRoomControl::setUserCount(int /*count*/) {}
void CGuiFormRoomControl::setUserBusy(bool /*busy*/) {}
void CGuiFormRoomControl::setUserWaiting(bool /*waiting*/) {}
void CGuiFormRoomControl::setBusy(bool /*busy*/) {}
void CGuiFormRoomControl::setWaiting(bool /*waiting*/) {}
void CGuiFormRoomControl::disableAll() {}
void CGuiFormRoomControl::enableAll() {}
void CGuiFormRoomControl::setUserSheetEnabled(bool /*enabled*/) {}
void CGuiFormRoomControl::setMaskVisible(int /*n*/, bool /*hidden*/) {}
void CGuiFormRoomControl::notifyOpen() {
  note("notifyOpen");
  if (m_listener) m_listener->onOpen();
}
void CGuiFormRoomControl::notifyClose() {
  note("notifyClose");
  if (m_listener) m_listener->onClose();
}
void CGuiFormRoomControl::sortMembers(int /*column*/) {}
