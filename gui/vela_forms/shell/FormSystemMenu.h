#pragma once
// Stand-in of window 19 ("FormSystemMenuPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSystemMenu : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiSystemMenu,
                                          public Gui::CStandInLog {
 public:
  CGuiFormSystemMenu();
  ~CGuiFormSystemMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSystemMenu::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void scrollMarquee() override;
  void setMode(const int& mode) override;
  void setMarkupLine(const std::string& text) override;
  void setDragDisabled(bool disabled) override;
  void cancelDrag() override;
  void setBlinking(bool on) override;
  void setBlinkImagesVisible(bool visible) override;
  void setButtonEnabled(int number, bool enabled) override;
  void setMouseStateTarget(int* target) override;
  void setSignal(int level, const std::string& tooltip) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSystemMenu::IListener* m_listener = nullptr;
};
