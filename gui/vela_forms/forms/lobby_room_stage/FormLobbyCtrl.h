#pragma once
// Stand-in of window 20 ("FormLobbyControlPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormLobbyCtrl : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiLobbyCtrl,
                                         public Gui::CStandInLog {
 public:
  CGuiFormLobbyCtrl();
  ~CGuiFormLobbyCtrl() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLobbyCtrl::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void enableButtons() override;
  void reset(int page) override;
  void setMissionButtonPlain(bool plain) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setButtonEnabled(int n, bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiLobbyCtrl::IListener* m_listener = nullptr;
};
