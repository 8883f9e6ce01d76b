#pragma once
// Stand-in of window 21 ("FormRoomControlPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRoomControl : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiRoomControl,
                                           public Gui::CStandInLog {
 public:
  CGuiFormRoomControl();
  ~CGuiFormRoomControl() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomControl::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void clear() override;
  void addUser(const Gui::_tGuiRoomUserInfo& user) override;
  void addUserFront(const Gui::_tGuiRoomUserInfo& user) override;
  void insertUserAfter(int afterId, const Gui::_tGuiRoomUserInfo& user) override;
  void addMember(const Gui::_tGuiRoomUserInfo& member) override;
  void addMemberFront(const Gui::_tGuiRoomUserInfo& member) override;
  void insertMemberAfter(int afterId, const Gui::_tGuiRoomUserInfo& member) override;
  void addMicOrder(const Gui::_tGuiRoomMicInfo& mic) override;
  void removeUser(int id) override;
  void removeMember(int id) override;
  void removeMicOrder(int id, int unused) override;
  void updateUserState(const Gui::_tGuiPlayerInfo& player) override;
  void updateUser(const Gui::_tGuiRoomUserInfo& user) override;
  void updateMemberState(const Gui::_tGuiPlayerInfo& player) override;
  void updateMember(const Gui::_tGuiRoomUserInfo& member) override;
  void updateMicOrderState(const Gui::_tGuiPlayerInfo& player) override;
  void updateMicOrder(const Gui::_tGuiRoomMicInfo& mic) override;
  void setMicOrderFlag(bool queued) override;
  void moveMicOrder(int id, int direction) override;
  void insertMicOrder(int afterId, const Gui::_tGuiRoomMicInfo& mic) override;
  void setMicButtonsEnabled(bool microphone, bool managers) override;
  void hideMemberSheet() override;
  void showMemberSheet() override;
  void setUserImage(Gui::_tGuiUserStamp stamp, int playerId) override;
  void clearUserImage(int playerId, int list) override;
  void setUserCount(int count) override;
  void setUserBusy(bool busy) override;
  void setUserWaiting(bool waiting) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void setUserSheetEnabled(bool enabled) override;
  void setMaskVisible(int n, bool hidden) override;
  void notifyOpen() override;
  void notifyClose() override;
  void sortMembers(int column) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomControl::IListener* m_listener = nullptr;
};
