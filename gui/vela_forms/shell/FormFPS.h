#pragma once
// The frame statistics window: frame rates and counts of the render window, written
// only while the window is shown.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFPS : public Gui::Core::Form, public IGuiFPS, public IGuiBase {
 public:
  CGuiFormFPS();
  ~CGuiFormFPS() override;

  void show() override;
  void hide() override;
  void setFrameStats(const Gui::_tGuiFrameStats& stats) override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override { m_listener = static_cast<IGuiFPS::IListener*>(listener); }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFPS::IListener* m_listener = nullptr;
};
