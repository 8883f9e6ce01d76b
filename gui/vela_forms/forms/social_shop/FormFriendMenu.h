#pragma once
// Stand-in of window 66 ("FormFriendMenuPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFriendMenu : public Gui::Core::Form, public IGuiBase, public Gui::CStandInLog {
 public:
  CGuiFormFriendMenu();
  ~CGuiFormFriendMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  void* listener() const { return m_listener; }

 private:
  IGuiMgr* m_mgr = nullptr;
  void* m_listener = nullptr;
};
