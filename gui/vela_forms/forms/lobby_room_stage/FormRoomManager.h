#pragma once
// Stand-in of window 22 ("FormRoomManagerPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRoomManager : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiRoomManager,
                                           public Gui::CStandInLog {
 public:
  CGuiFormRoomManager();
  ~CGuiFormRoomManager() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomManager::IListener* listener() const { return m_listener; }
  void update(float elapsed) override;
  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

  void show() override;
  void hide() override;
  bool isVisible() override;
  void clear() override;
  void setSettings(const Gui::_tGuiRoomSet& settings) override;
  void addMember(const Gui::_tGuiRoomMemberMgr& member) override;
  void removeMember(int playerId) override;
  void setMemberRole(int playerId, int role) override;
  void addApply(const Gui::_tGuiRoomMemberApply& apply) override;
  void removeApply(int playerId) override;
  void addBlack(const Gui::_tGuiRoomBlack& black) override;
  void removeBlack(int playerId) override;
  void refreshBlacks() override;
  void setRoomTexts(const std::string& notice, const std::string& welcome) override;
  void setNoticeText(const std::string& text) override;
  void setMemberButtonsEnabled(bool button2, bool button3, bool button4) override;
  void setApplyButtonsEnabled(bool button3, bool button4) override;
  void setNoticeButtonEnabled(bool enabled) override;
  void setBlackButtonsEnabled(bool button2, bool button3) override;
  void setIconButtonEnabled(bool enabled) override;
  void setSettingsControlLocked(int control, bool locked) override;
  void setMemberActions(bool action1, bool action2, bool action3, bool action4, bool action5) override;
  void setMemberListLocked(bool locked) override;
  void setApplyListLocked(bool locked) override;
  void setNoticeControlLocked(int control, bool locked) override;
  void setBlackListLocked(bool locked) override;
  void showIconPage(bool shown) override;
  void addIncomeLog(const Gui::_tGuiRoomShareLog& log) override;
  void clearIncomeLogs() override;
  void setIncome(int income) override;
  void setIncomeButtonEnabled(bool enabled) override;
  void setRoomName(const std::string& name) override;
  void setRoomIcon(const std::string& icon) override;
  void setPageEnabled(int page, bool enabled) override;
  void notifyOpened() override;
  void notifyClosed() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomManager::IListener* m_listener = nullptr;
};
