#pragma once
// The tip panel: one line of text over everything, not modal; it stays until hidden.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormTip : public Gui::Core::Form, public IGuiBase, public IGuiTip {
 public:
  CGuiFormTip();
  ~CGuiFormTip() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiTip::IListener* listener() const { return m_listener; }
  // The tick; reads the tick's length from gTickElapsed. It hides the tip 5 seconds after
  // timing began, and nothing begins timing.
  virtual void countDown();

  void hide() override;
  void show(const std::string& text) override;

  float elapsed() const { return m_elapsed; }
  bool isTiming() const { return m_timing; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiTip::IListener* m_listener = nullptr;
  float m_elapsed = 0;
  bool m_timing = false;
};
