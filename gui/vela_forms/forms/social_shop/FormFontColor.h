#pragma once
// Stand-in of window 25 ("FormFontColor"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFontColor : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiFontColor,
                                         public Gui::CStandInLog {
 public:
  CGuiFormFontColor();
  ~CGuiFormFontColor() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFontColor::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void reserved() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFontColor::IListener* m_listener = nullptr;
};
