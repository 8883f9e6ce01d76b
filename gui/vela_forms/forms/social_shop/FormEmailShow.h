#pragma once
// Stand-in of window 40 ("FormEmailShowPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormEmailShow : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiEmailShow,
                                         public Gui::CStandInLog {
 public:
  CGuiFormEmailShow();
  ~CGuiFormEmailShow() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiEmailShow::IListener* listener() const { return m_listener; }

  void show(const Gui::_tEmailMsg& mail, bool sent) override;
  void hide() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiEmailShow::IListener* m_listener = nullptr;
};
