#include "vela_forms/forms/social_shop/FormFriendList.h"

CGuiFormFriendList::CGuiFormFriendList() = default;
CGuiFormFriendList::~CGuiFormFriendList() = default;

void CGuiFormFriendList::setListener(void* listener) { m_listener = static_cast<IGuiFriendList::IListener*>(listener); }

void CGuiFormFriendList::setVisible(bool /*visible*/) {}
bool CGuiFormFriendList::isVisible() { return false; }
void CGuiFormFriendList::addFriend(const Gui::_tGuiFriendInfo& /*info*/) {}
void CGuiFormFriendList::deleteFriend(int /*id*/) {}
void CGuiFormFriendList::addBlack(const Gui::_tGuiBlackInfo& /*info*/) {}
void CGuiFormFriendList::deleteBlack(int /*id*/) {}
void CGuiFormFriendList::setFriendCount(int /*online*/, int /*total*/) {}
bool CGuiFormFriendList::isBlack(int /*id*/) { return false; }
void CGuiFormFriendList::clearAll() {}
void CGuiFormFriendList::notifyShown() {
  note("notifyShown");
  if (m_listener) m_listener->onShow();
}
void CGuiFormFriendList::notifyHidden() {
  note("notifyHidden");
  if (m_listener) m_listener->onHide();
}
