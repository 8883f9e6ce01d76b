#pragma once
// The friend window (window 3, "FormFriendPanel"): the friend list and the black list on
// two sheets; it shows what the client hands it and reports what the user does.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/SheetCtrl.h"
#include "vela_forms/forms/social_shop/CtrlBlacklist.h"
#include "vela_forms/forms/social_shop/CtrlFriendlist.h"

class VELA_FORMS_API CGuiFormFriendList : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiFriendList,
                                          public CGuiFriendListOwner {
 public:
  CGuiFormFriendList();
  ~CGuiFormFriendList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFriendList::IListener* listener() const override { return m_listener; }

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

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onButton(int index) override;

  // Hides the shown friend window, else shows it on top and in front.
  static void toggle(CEGUI::Window* panel);

  CGuiCtrlFriendlist* friends() const { return m_friends; }
  CGuiCtrlBlacklist* blacks() const { return m_blacks; }
  Gui::Core::SheetCtrl* sheets() const { return m_sheets; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFriendList::IListener* m_listener = nullptr;
  Gui::Core::SheetCtrl* m_sheets;
  CGuiCtrlFriendlist* m_friends;
  CGuiCtrlBlacklist* m_blacks;
};
