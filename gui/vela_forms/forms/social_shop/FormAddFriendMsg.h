#pragma once
// The friend request box (window 38, "FormAddFriendMsgPanel"): the requester and the
// request's text, shown modal; its three buttons answer the request.
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormAddFriendMsg : public Gui::Core::Form, public IGuiBase, public IGuiAddFriendMsg {
 public:
  CGuiFormAddFriendMsg();
  ~CGuiFormAddFriendMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiAddFriendMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int id, const std::string& nickname, const std::string& message) override;

  void onButton(int index) override;
  int requester() const { return m_requester; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiAddFriendMsg::IListener* m_listener = nullptr;
  int m_requester = 0;
};
