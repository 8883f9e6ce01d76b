#pragma once
// The exit confirmation: a modal box whose count-down, when it runs out, confirms.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgBoxConfirm : public Gui::Core::Form, public IGuiBase, public IGuiMsgBoxConfirm {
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

  void onAttached() override;
  void onOK() override;
  void onCancel() override;

  float remaining() const { return m_remaining; }
  bool isCounting() const { return m_counting; }

 private:
  void popUp(const std::string& text);

  IGuiMgr* m_mgr = nullptr;
  IGuiMsgBoxConfirm::IListener* m_listener = nullptr;
  float m_remaining = 0;
  bool m_counting = false;
};
