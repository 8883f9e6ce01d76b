#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

CGuiFormRoomManager::CGuiFormRoomManager() = default;
CGuiFormRoomManager::~CGuiFormRoomManager() = default;

void CGuiFormRoomManager::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomManager::IListener*>(listener);
}

void CGuiFormRoomManager::update(float elapsed) { noteTimer(elapsed); }

void CGuiFormRoomManager::updatePlayerInfo(const Gui::_tGuiPlayerInfo& /*info*/) { note("updatePlayerInfo"); }

void CGuiFormRoomManager::show() {}
void CGuiFormRoomManager::hide() {}
bool CGuiFormRoomManager::isVisible() { return false; }
void CGuiFormRoomManager::clear() {}
void CGuiFormRoomManager::setSettings(const Gui::_tGuiRoomSet& /*settings*/) {}
void CGuiFormRoomManager::addMember(const Gui::_tGuiRoomMemberMgr& /*member*/) {}
void CGuiFormRoomManager::removeMember(int /*playerId*/) {}
void CGuiFormRoomManager::setMemberRole(int /*playerId*/, int /*role*/) {}
void CGuiFormRoomManager::addApply(const Gui::_tGuiRoomMemberApply& /*apply*/) {}
void CGuiFormRoomManager::removeApply(int /*playerId*/) {}
void CGuiFormRoomManager::addBlack(const Gui::_tGuiRoomBlack& /*black*/) {}
void CGuiFormRoomManager::removeBlack(int /*playerId*/) {}
void CGuiFormRoomManager::refreshBlacks() {}
void CGuiFormRoomManager::setRoomTexts(const std::string& /*notice*/, const std::string& /*welcome*/) {}
void CGuiFormRoomManager::setNoticeText(const std::string& /*text*/) {}
void CGuiFormRoomManager::setMemberButtonsEnabled(bool /*button2*/, bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setApplyButtonsEnabled(bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setNoticeButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setBlackButtonsEnabled(bool /*button2*/, bool /*button3*/) {}
void CGuiFormRoomManager::setIconButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setSettingsControlLocked(int /*control*/, bool /*locked*/) {}
void CGuiFormRoomManager::setMemberActions(bool /*action1*/, bool /*action2*/, bool /*action3*/, bool /*action4*/,
                                           bool /*action5*/) {}
void CGuiFormRoomManager::setMemberListLocked(bool /*locked*/) {}
void CGuiFormRoomManager::setApplyListLocked(bool /*locked*/) {}
void CGuiFormRoomManager::setNoticeControlLocked(int /*control*/, bool /*locked*/) {}
void CGuiFormRoomManager::setBlackListLocked(bool /*locked*/) {}
void CGuiFormRoomManager::showIconPage(bool /*shown*/) {}
void CGuiFormRoomManager::addIncomeLog(const Gui::_tGuiRoomShareLog& /*log*/) {}
void CGuiFormRoomManager::clearIncomeLogs() {}
void CGuiFormRoomManager::setIncome(int /*income*/) {}
void CGuiFormRoomManager::setIncomeButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setRoomName(const std::string& /*name*/) {}
void CGuiFormRoomManager::setRoomIcon(const std::string& /*icon*/) {}
void CGuiFormRoomManager::setPageEnabled(int /*page*/, bool /*enabled*/) {}
void CGuiFormRoomManager::notifyOpened() {
  note("notifyOpened");
  if (m_listener) m_listener->onOpened();
}
void CGuiFormRoomManager::notifyClosed() {
  note("notifyClosed");
  if (m_listener) m_listener->onClosed();
}
