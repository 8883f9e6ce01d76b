#pragma once
// Player card of window 31 ("TooltipPlayerinfoCard"): name, level, room, role, region, age,
// sex and crown badge of the player the client answers with; shown at once, gone 0.1 s
// after the mouse leaves its target.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Tooltip.h"

class VELA_FORMS_API CGuiFormToolTip : public Gui::Core::Tooltip, public IGuiBase, public IGuiToolTip {
 public:
  CGuiFormToolTip();
  ~CGuiFormToolTip() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiToolTip::IListener* listener() const { return m_listener; }

  void requestInfo(int playerId) override;
  void setPlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

  void onButton(int index) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiToolTip::IListener* m_listener = nullptr;
};
