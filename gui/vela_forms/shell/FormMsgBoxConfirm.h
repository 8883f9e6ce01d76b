#pragma once
// Stand-in of window 16 ("FormMsgBoxConfirmPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgBoxConfirm : public Gui::Core::Form,
                                             public IGuiBase,
                                             public IGuiMsgBoxConfirm,
                                             public Gui::CStandInLog {
 public:
  CGuiFormMsgBoxConfirm();
  ~CGuiFormMsgBoxConfirm() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMsgBoxConfirm::IListener* listener() const { return m_listener; }
  // The count-down tick; reads the tick's length from gTickElapsed.
  virtual void countDown();

  void hide() override;
  void show(const std::string& text) override;
  void showWithoutCountdown(const std::string& text) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMsgBoxConfirm::IListener* m_listener = nullptr;
};
