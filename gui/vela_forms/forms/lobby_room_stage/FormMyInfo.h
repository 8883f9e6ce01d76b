#pragma once
// The own profile card beside the lobby's avatar preview (window 4,
// "FormLobbyAvatarPanel"): nickname and id, level and experience bar, room, region, role,
// age, coins, crown badge and online time; two buttons turn the preview while held.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMyInfo : public Gui::Core::Form, public IGuiBase, public IGuiMyInfo {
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
  void setOnlineTime(int minutes) override;

  void onAttached() override;
  // Turns the preview while "Button1" or "Button2" is held.
  void update(float elapsed) override;

 private:
  template <class Record>
  void fill(const Record& info);
  bool held(const char* button) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiMyInfo::IListener* m_listener = nullptr;
};
