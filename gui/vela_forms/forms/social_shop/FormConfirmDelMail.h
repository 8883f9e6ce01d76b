#pragma once
// Stand-in of window 54 ("FormConfirmDelMail"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormConfirmDelMail : public Gui::Core::Form,
                                              public IGuiBase,
                                              public IGuiConfirmDelMail,
                                              public Gui::CStandInLog {
 public:
  CGuiFormConfirmDelMail();
  ~CGuiFormConfirmDelMail() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiConfirmDelMail::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int value1, int value2, int value3, const std::vector<int>& ids) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiConfirmDelMail::IListener* m_listener = nullptr;
};
