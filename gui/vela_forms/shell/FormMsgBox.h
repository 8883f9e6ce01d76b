#pragma once
// The message box: a modal question with OK and Cancel, as wide as its text needs, whose
// count-down cancels it.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgBox : public Gui::Core::Form, public IGuiBase, public IGuiMsgBox {
 public:
  CGuiFormMsgBox();
  ~CGuiFormMsgBox() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMsgBox::IListener* listener() const { return m_listener; }
  // The count-down tick; reads the tick's length from gTickElapsed.
  virtual void countDown();

  void hide() override;
  void showWithTitle(int kind, const std::string& title, const std::string& text, const int& seconds) override;
  void show(int kind, const std::string& text) override;

  void onKeyDown(CEGUI::Key::Scan key, unsigned sysKeys) override;
  void onOK() override;
  void onCancel() override;

  float remaining() const { return m_remaining; }
  bool isCounting() const { return m_counting; }
  int kind() const { return m_kind; }

 private:
  void fitToText(const CEGUI::String& text);
  void popUp();

  IGuiMgr* m_mgr = nullptr;
  IGuiMsgBox::IListener* m_listener = nullptr;
  float m_remaining = 10.0f;
  bool m_counting = false;
  int32_t m_kind = 0;
};
