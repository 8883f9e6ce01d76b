#pragma once
// Stand-in of window 14 ("FormTipPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormTip : public Gui::Core::Form, public IGuiBase, public IGuiTip, public Gui::CStandInLog {
 public:
  CGuiFormTip();
  ~CGuiFormTip() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiTip::IListener* listener() const { return m_listener; }
  // The count-down tick; reads the tick's length from gTickElapsed.
  virtual void countDown();

  void hide() override;
  void show(const std::string& text) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiTip::IListener* m_listener = nullptr;
};
