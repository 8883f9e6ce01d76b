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
  void setRoomSet(const Gui::_tGuiRoomSet& settings) override;
  void addMember(const Gui::_tGuiRoomMemberMgr& member) override;
  void removeMember(int playerId) override;
  void setMemberRole(int playerId, int role) override;
  void addApply(const Gui::_tGuiRoomMemberApply& apply) override;
  void removeApply(int playerId) override;
  void addBlack(const Gui::_tGuiRoomBlack& black) override;
  void removeBlack(int playerId) override;
  void refreshBlacks() override;
  void setRoomTexts(const std::string& notice, const std::string& welcome) override;
  void setRoomNotice(const std::string& text) override;
  void setMemberButtonsEnabled(bool button2, bool button3, bool button4) override;
  void setApplyButtonsEnabled(bool button3, bool button4) override;
  void setNoticeButtonEnabled(bool enabled) override;
  void setBlackButtonsEnabled(bool button2, bool button3) override;
  void setIconButtonEnabled(bool enabled) override;
  void setRoomSetItemLocked(int control, bool locked) override;
  void setMemberButtonsLocked(bool action1, bool action2, bool action3, bool action4, bool action5) override;
  void setMemberReady(bool locked) override;
  void setApplyLocked(bool locked) override;
  void setRoomTextItemLocked(int control, bool locked) override;
  void setBlackLocked(bool locked) override;
  void showSharePage(bool shown) override;
  void addShareLog(const Gui::_tGuiRoomShareLog& log) override;
  void clearShareLogs() override;
  void setShareIncome(int income) override;
  void setShareButtonEnabled(bool enabled) override;
  void setRoomPassword(const std::string& name) override;
  void setRoomIcon(const std::string& icon) override;
  void setPageRequest(int page, bool enabled) override;
  void notifyShown() override;
  void notifyHidden() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomManager::IListener* m_listener = nullptr;
};
