#include "vela_forms/forms/social_shop/FormFriendList.h"

CGuiFormFriendList::CGuiFormFriendList() = default;
CGuiFormFriendList::~CGuiFormFriendList() = default;

void CGuiFormFriendList::setListener(void* listener) { m_listener = static_cast<IGuiFriendList::IListener*>(listener); }

void CGuiFormFriendList::setVisible(bool /*visible*/) {}
bool CGuiFormFriendList::isVisible() { return false; }
void CGuiFormFriendList::addFriend(const Gui::_tGuiFriendInfo& /*info*/) {}
void CGuiFormFriendList::removeFriend(int /*id*/) {}
void CGuiFormFriendList::addBlack(const Gui::_tGuiBlackInfo& /*info*/) {}
void CGuiFormFriendList::removeBlack(int /*id*/) {}
void CGuiFormFriendList::setFriendCount(int /*online*/, int /*total*/) {}
bool CGuiFormFriendList::isBlack(int /*id*/) { return false; }
void CGuiFormFriendList::clearAll() {}
void CGuiFormFriendList::notifyOpened() {
  note("notifyOpened");
  if (m_listener) m_listener->onOpened();
}
void CGuiFormFriendList::notifyClosed() {
  note("notifyClosed");
  if (m_listener) m_listener->onClosed();
}
