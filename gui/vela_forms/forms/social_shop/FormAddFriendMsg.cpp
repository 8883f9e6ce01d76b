#include "vela_forms/forms/social_shop/FormAddFriendMsg.h"

CGuiFormAddFriendMsg::CGuiFormAddFriendMsg() = default;
CGuiFormAddFriendMsg::~CGuiFormAddFriendMsg() = default;

void CGuiFormAddFriendMsg::setListener(void* listener) {
  m_listener = static_cast<IGuiAddFriendMsg::IListener*>(listener);
}

void CGuiFormAddFriendMsg::hide() {}
void CGuiFormAddFriendMsg::show(int /*id*/, const std::string& /*nickname*/, const std::string& /*message*/) {}
