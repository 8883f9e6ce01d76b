#pragma once
// The friend bar (window 66, "FormFriendMenuPanel"): its "Button1" opens and closes the
// friend window and carries the friend count.
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFriendMenu : public Gui::Core::Form, public IGuiBase {
 public:
  CGuiFormFriendMenu();
  ~CGuiFormFriendMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }

  void onZOrderRefreshed() override;
  void onButton(int index) override;

 private:
  IGuiMgr* m_mgr = nullptr;
};
