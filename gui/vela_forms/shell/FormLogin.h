#pragma once
// Stand-in of window 1 ("FormLoginPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormLogin : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiLogin,
                                     public Gui::CStandInLog {
 public:
  CGuiFormLogin();
  ~CGuiFormLogin() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLogin::IListener* listener() const { return m_listener; }
  void update(float elapsed) override;

  void reset(int unused) override;
  void setSoundMuted(bool muted) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiLogin::IListener* m_listener = nullptr;
};
