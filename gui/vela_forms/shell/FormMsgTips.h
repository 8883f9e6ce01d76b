#pragma once
// A message tip: text, caption, an arrow and up to three buttons, pointing at another
// window or centred on the screen. Ten windows share the class, each a prefixed copy of
// "FormMsgTipsPanel"; each holds one tip at a time.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgTips : public Gui::Core::Form, public IGuiBase, public IGuiMsgTips {
 public:
  CGuiFormMsgTips();
  ~CGuiFormMsgTips() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMsgTips::IListener* listener() const { return m_listener; }
  // The manager's tick: a timed tip fades out over its time, then reports and closes.
  virtual void onTimer(float elapsed);

  void addTip(const std::string& anchor, const std::string& text, const std::string& caption, const float& seconds,
              int flags) override;
  void addTipStatus(const Gui::_tGuiMsgTipsStatus& tip) override;
  void hide() override;
  void setListener(IListener* listener) override;

  void onButton(int index) override;

  const Gui::_tGuiMsgTipsStatus& tip() const { return m_tip; }
  float remaining() const { return m_remaining; }
  bool isModal() const { return m_modal; }
  bool isShown() const { return m_shown; }

 private:
  void showTip();
  void place(CEGUI::Window* form, int placement);

  IGuiMgr* m_mgr = nullptr;
  IGuiMsgTips::IListener* m_listener = nullptr;
  Gui::_tGuiMsgTipsStatus m_tip;
  float m_remaining = 0;
  float m_fadeTotal = 1.5f;
  bool m_modal = false;
  bool m_shown = false;
};
