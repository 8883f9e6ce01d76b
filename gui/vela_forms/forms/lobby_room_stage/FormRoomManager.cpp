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
void CGuiFormRoomManager::setRoomSet(const Gui::_tGuiRoomSet& /*settings*/) {}
void CGuiFormRoomManager::addMember(const Gui::_tGuiRoomMemberMgr& /*member*/) {}
void CGuiFormRoomManager::removeMember(int /*playerId*/) {}
void CGuiFormRoomManager::setMemberRole(int /*playerId*/, int /*role*/) {}
void CGuiFormRoomManager::addApply(const Gui::_tGuiRoomMemberApply& /*apply*/) {}
void CGuiFormRoomManager::removeApply(int /*playerId*/) {}
void CGuiFormRoomManager::addBlack(const Gui::_tGuiRoomBlack& /*black*/) {}
void CGuiFormRoomManager::removeBlack(int /*playerId*/) {}
void CGuiFormRoomManager::refreshBlacks() {}
void CGuiFormRoomManager::setRoomTexts(const std::string& /*notice*/, const std::string& /*welcome*/) {}
void CGuiFormRoomManager::setRoomNotice(const std::string& /*text*/) {}
void CGuiFormRoomManager::setMemberButtonsEnabled(bool /*button2*/, bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setApplyButtonsEnabled(bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setNoticeButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setBlackButtonsEnabled(bool /*button2*/, bool /*button3*/) {}
void CGuiFormRoomManager::setIconButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setRoomSetItemLocked(int /*control*/, bool /*locked*/) {}
void CGuiFormRoomManager::setMemberButtonsLocked(bool /*action1*/, bool /*action2*/, bool /*action3*/, bool /*action4*/,
                                                 bool /*action5*/) {}
void CGuiFormRoomManager::setMemberReady(bool /*locked*/) {}
void CGuiFormRoomManager::setApplyLocked(bool /*locked*/) {}
void CGuiFormRoomManager::setRoomTextItemLocked(int /*control*/, bool /*locked*/) {}
void CGuiFormRoomManager::setBlackLocked(bool /*locked*/) {}
void CGuiFormRoomManager::showSharePage(bool /*shown*/) {}
void CGuiFormRoomManager::addShareLog(const Gui::_tGuiRoomShareLog& /*log*/) {}
void CGuiFormRoomManager::clearShareLogs() {}
void CGuiFormRoomManager::setShareIncome(int /*income*/) {}
void CGuiFormRoomManager::setShareButtonEnabled(bool /*enabled*/) {}
void CGuiFormRoomManager::setRoomPassword(const std::string& /*name*/) {}
void CGuiFormRoomManager::setRoomIcon(const std::string& /*icon*/) {}
void CGuiFormRoomManager::setPageRequest(int /*page*/, bool /*enabled*/) {}
void CGuiFormRoomManager::notifyShown() {
  note("notifyShown");
  if (m_listener) m_listener->onShown();
}
void CGuiFormRoomManager::notifyHidden() {
  note("notifyHidden");
  if (m_listener) m_listener->onHidden();
}
