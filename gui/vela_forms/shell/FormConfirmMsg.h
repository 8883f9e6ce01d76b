#pragma once
// Stand-in of window 44 ("FormConfirmMsg"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormConfirmMsg : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiConfirmMsg,
                                          public Gui::CStandInLog {
 public:
  CGuiFormConfirmMsg();
  ~CGuiFormConfirmMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiConfirmMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int kind) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiConfirmMsg::IListener* m_listener = nullptr;
};
