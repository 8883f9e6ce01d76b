#pragma once
// Stand-in of window 15 ("FormMsgBoxPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgBox : public Gui::Core::Form,
                                      public IGuiBase,
                                      public IGuiMsgBox,
                                      public Gui::CStandInLog {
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

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMsgBox::IListener* m_listener = nullptr;
};
