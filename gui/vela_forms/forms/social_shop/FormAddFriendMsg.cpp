/*
 * Shows one friend request in a modal box, keeps the sender's id, and hands the pressed button's
 * index together with that id to the listener before closing.
 */
#include "vela_forms/forms/social_shop/FormAddFriendMsg.h"

#include "stagecore/CUtility.h"

CGuiFormAddFriendMsg::CGuiFormAddFriendMsg() = default;
CGuiFormAddFriendMsg::~CGuiFormAddFriendMsg() = default;

void CGuiFormAddFriendMsg::setListener(void* listener) {
  // The pointer must come from an IGuiAddFriendMsg::IListener pointer, since a cast from void
  // cannot check its type.
  m_listener = static_cast<IGuiAddFriendMsg::IListener*>(listener);
}

void CGuiFormAddFriendMsg::hide() {
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormAddFriendMsg::show(int id, const std::string& nickname, const std::string& message) {
  setText(0, Ci::CUtility::mbc2CeguiString(nickname + "(" + std::to_string(id) + ")"));
  setText(1, Ci::CUtility::mbc2CeguiString(message));
  m_requester = id;
  showModal();
}

void CGuiFormAddFriendMsg::onButton(int index) {
  // Without a listener the answer is dropped and the form still closes.
  if (m_listener) m_listener->onAnswer(index, m_requester);
  Gui::Core::Form::onClose();
}
