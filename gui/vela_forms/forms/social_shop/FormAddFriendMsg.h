#pragma once
// Stand-in of window 38 ("FormAddFriendMsgPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormAddFriendMsg : public Gui::Core::Form,
                                            public IGuiBase,
                                            public IGuiAddFriendMsg,
                                            public Gui::CStandInLog {
 public:
  CGuiFormAddFriendMsg();
  ~CGuiFormAddFriendMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiAddFriendMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int id, const std::string& nickname, const std::string& message) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiAddFriendMsg::IListener* m_listener = nullptr;
};
