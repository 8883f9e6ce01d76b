#pragma once
// Stand-in of window 3 ("FormFriendPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFriendList : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiFriendList,
                                          public Gui::CStandInLog {
 public:
  CGuiFormFriendList();
  ~CGuiFormFriendList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFriendList::IListener* listener() const { return m_listener; }

  void setVisible(bool visible) override;
  bool isVisible() override;
  void addFriend(const Gui::_tGuiFriendInfo& info) override;
  void deleteFriend(int id) override;
  void addBlack(const Gui::_tGuiBlackInfo& info) override;
  void deleteBlack(int id) override;
  void setFriendCount(int online, int total) override;
  bool isBlack(int id) override;
  void clearAll() override;
  void notifyShown() override;
  void notifyHidden() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFriendList::IListener* m_listener = nullptr;
};
