#pragma once
// Stand-in of window 12 ("FormMenuListPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMenu : public Gui::Core::Form, public IGuiBase, public IGuiMenu, public Gui::CStandInLog {
 public:
  CGuiFormMenu();
  ~CGuiFormMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMenu::IListener* listener() const { return m_listener; }

  void show(const std::vector<_tMenuInfo>& entries) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMenu::IListener* m_listener = nullptr;
};
