#pragma once
// Stand-in of window 4 ("FormLobbyAvatarPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMyInfo : public Gui::Core::Form,
                                      public IGuiBase,
                                      public IGuiMyInfo,
                                      public Gui::CStandInLog {
 public:
  CGuiFormMyInfo();
  ~CGuiFormMyInfo() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMyInfo::IListener* listener() const { return m_listener; }
  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

  void setMyInfo(const Gui::_tGuiMyInfo& info) override;
  void setMoney(int gold, int silver) override;
  void setCrownTooltip(const std::string& text) override;
  void setOnlineTime(int seconds) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMyInfo::IListener* m_listener = nullptr;
};
