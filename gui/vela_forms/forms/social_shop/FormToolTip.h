#pragma once
// Stand-in of window 31 ("TooltipPlayerinfoCard"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Tooltip.h"

class VELA_FORMS_API CGuiFormToolTip : public Gui::Core::Tooltip,
                                       public IGuiBase,
                                       public IGuiToolTip,
                                       public Gui::CStandInLog {
 public:
  CGuiFormToolTip();
  ~CGuiFormToolTip() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiToolTip::IListener* listener() const { return m_listener; }

  void requestInfo(int playerId) override;
  void setPlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiToolTip::IListener* m_listener = nullptr;
};
