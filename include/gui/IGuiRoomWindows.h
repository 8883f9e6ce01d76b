/*
 * Covers a room from the inside, from its owner's side and from the door. The room control shows
 * the microphone order, the users and the managers; the room manager edits settings, members and
 * applications page by page; the prompt asks for a password before entry. The main program pushes
 * records in, and the user's actions leave through the nested listeners, mostly as player ids.
 * Pages of the manager can fetch their data on demand, so its listener must be ready to answer
 * before the window is shown.
 */
#pragma once
// Room windows: the room control panel, the room manager and the password prompt.
#include <map>
#include <string>

#include "gui/IGuiBasePublic.h"

// Each list has its own add, remove and update calls, so a player who stands in several lists has
// to be updated in each. Moves in the microphone order, shown on the queue 4, 5, 6, 7 for player
// 6: direction 0 gives 4, 6, 5, 7; direction 1 gives 6, 4, 5, 7; directions 2 and 3 both give 4,
// 5, 7, 6, since one step down is already the last place.
class VELA_FORMS_API IGuiRoomControl : public IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiRoomControl);
  virtual void clear() = 0;
  virtual void addUser(const Gui::_tGuiRoomUserInfo& user) = 0;
  virtual void addUserFront(const Gui::_tGuiRoomUserInfo& user) = 0;
  // Names the row in front of the new one: with rows 7 and 9, inserting 8 after 7 gives 7, 8, 9.
  // No afterId can express the first place, hence addUserFront.
  virtual void insertUserAfter(int afterId, const Gui::_tGuiRoomUserInfo& user) = 0;
  virtual void addMember(const Gui::_tGuiRoomUserInfo& member) = 0;
  virtual void addMemberFront(const Gui::_tGuiRoomUserInfo& member) = 0;
  virtual void insertMemberAfter(int afterId, const Gui::_tGuiRoomUserInfo& member) = 0;
  virtual void addMicOrder(const Gui::_tGuiRoomMicInfo& mic) = 0;
  virtual void removeUser(int id) = 0;
  virtual void removeMember(int id) = 0;
  virtual void removeMicOrder(int id, int unused) = 0;
  // Takes the general player record, the same type as updatePlayerInfo, while updateUser takes the
  // room's own user record. The member and microphone lists have the same pair.
  virtual void updateUserState(const Gui::_tGuiPlayerInfo& player) = 0;
  virtual void updateUser(const Gui::_tGuiRoomUserInfo& user) = 0;
  virtual void updateMemberState(const Gui::_tGuiPlayerInfo& player) = 0;
  virtual void updateMember(const Gui::_tGuiRoomUserInfo& member) = 0;
  virtual void updateMicOrderState(const Gui::_tGuiPlayerInfo& player) = 0;
  virtual void updateMicOrder(const Gui::_tGuiRoomMicInfo& mic) = 0;
  virtual void setMicOrderFlag(bool queued) = 0;
  // direction 0 up, 1 to place 1, 2 down, 3 to the last place.
  virtual void moveMicOrder(int id, int direction) = 0;
  virtual void insertMicOrder(int afterId, const Gui::_tGuiRoomMicInfo& mic) = 0;
  // Sets both buttons at once, so a caller that changes one must pass the present state of the
  // other.
  virtual void setMicButtonsEnabled(bool micButton, bool managerButton) = 0;
  virtual void hideMemberSheet() = 0;
  virtual void showMemberSheet() = 0;
  // The image comes first and the player second; clearUserImage starts with the player. No list is
  // named here, unlike there.
  virtual void setUserImage(Gui::_tGuiUserStamp stamp, int playerId) = 0;
  // list 1 microphone order, 2 users, 3 managers, 0 all three.
  virtual void clearUserImage(int playerId, int list) = 0;
  virtual void setUserCount(int count) = 0;
  virtual void setUserBusy(bool busy) = 0;
  virtual void setUserWaiting(bool waiting) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void disableAll() = 0;
  virtual void enableAll() = 0;
  virtual void setUserSheetEnabled(bool enabled) = 0;
  // Hides the user list's mask n when hidden is true, shows it when false.
  virtual void setMaskVisible(int n, bool hidden) = 0;
  virtual void notifyOpen() = 0;
  virtual void notifyClose() = 0;
  virtual void sortMembers(int column) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClickedBtnJoinMic() = 0;
    virtual void onSearchUser(const std::string& text) = 0;
    virtual void onClickedBtnManage() = 0;
    // This and the next two reports carry just the player's id; which of them arrives tells the
    // listener which list was used.
    virtual void onMicOrderMenu(int playerId) = 0;
    virtual void onUserMenu(int playerId) = 0;
    virtual void onManagerMenu(int playerId) = 0;
    virtual void onRoomEvent7(int value) = 0;
    virtual void onSelectPlayer(int playerId) = 0;
    virtual void onLeaveMicOrder() = 0;
    virtual void onClickedUserList() = 0;
    virtual void onOpen() = 0;
    virtual void onClose() = 0;
  };
};

// Room manager; pages 0 to 6: settings, members, applications, announcements,
// black list, icon, income.
class VELA_FORMS_API IGuiRoomManager : public IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiRoomManager);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() = 0;
  virtual void clear() = 0;
  virtual void setRoomSet(const Gui::_tGuiRoomSet& settings) = 0;
  virtual void addMember(const Gui::_tGuiRoomMemberMgr& member) = 0;
  virtual void removeMember(int playerId) = 0;
  virtual void setMemberRole(int playerId, int role) = 0;
  virtual void addApply(const Gui::_tGuiRoomMemberApply& apply) = 0;
  virtual void removeApply(int playerId) = 0;
  virtual void addBlack(const Gui::_tGuiRoomBlack& black) = 0;
  virtual void removeBlack(int playerId) = 0;
  virtual void refreshBlacks() = 0;
  virtual void setRoomTexts(const std::string& notice, const std::string& welcome) = 0;
  virtual void setRoomNotice(const std::string& text) = 0;
  // True enables here, while in the Locked calls true blocks. The first argument is button 2, not
  // button 1.
  virtual void setMemberButtonsEnabled(bool button2, bool button3, bool button4) = 0;
  virtual void setApplyButtonsEnabled(bool button3, bool button4) = 0;
  virtual void setNoticeButtonEnabled(bool enabled) = 0;
  virtual void setBlackButtonsEnabled(bool button2, bool button3) = 0;
  virtual void setIconButtonEnabled(bool enabled) = 0;
  virtual void setRoomSetItemLocked(int item, bool locked) = 0;
  // One flag for each of the member page's role buttons 2 to 6; true locks the button.
  virtual void setMemberButtonsLocked(bool member, bool assistant, bool host, bool deputy, bool removal) = 0;
  virtual void setMemberReady(bool ready) = 0;
  virtual void setApplyLocked(bool locked) = 0;
  virtual void setRoomTextItemLocked(int item, bool locked) = 0;
  virtual void setBlackLocked(bool locked) = 0;
  virtual void showSharePage(bool shown) = 0;
  // Adds one line per call, and lines can be dropped only all together. Call clearShareLogs before
  // filling in a fresh log, or the old lines remain beside the new ones.
  virtual void addShareLog(const Gui::_tGuiRoomShareLog& log) = 0;
  virtual void clearShareLogs() = 0;
  virtual void setShareIncome(int income) = 0;
  virtual void setShareButtonEnabled(bool enabled) = 0;
  virtual void setRoomPassword(const std::string& password) = 0;
  virtual void setRoomIcon(const std::string& icon) = 0;
  // Page 0 to 6 asks the listener for its data the first time it is shown.
  virtual void setPageRequest(int page, bool enabled) = 0;
  virtual void notifyShown() = 0;
  virtual void notifyHidden() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSaveRoomSet(const Gui::_tGuiRoomSet& settings) = 0;
    virtual void onSaveRoomTexts(const std::string& notice, const std::string& welcome) = 0;
    virtual void onSendRoomNotice(const std::string& notice) = 0;
    virtual void onAddBlack(int playerId) = 0;
    virtual void onRemoveBlack(int playerId) = 0;
    virtual void onRemoveMembership(int playerId, const std::string& name) = 0;
    virtual void onSetRoleMember(int playerId, const std::string& name) = 0;
    virtual void onSetRoleAssistant(int playerId, const std::string& name) = 0;
    virtual void onSetRoleHost(int playerId, const std::string& name) = 0;
    virtual void onSetRoleDeputy(int playerId, const std::string& name) = 0;
    // The role comes with the id, so the listener can choose the flags for setMemberButtonsLocked
    // without looking the player up.
    virtual void onSelectMember(int playerId, int role) = 0;
    // One decision holds for all applicants in the map, so accepting some and refusing others
    // takes two reports. The map is sorted by its int key and holds each key once: 30 picked
    // before 12 still arrives as 12, 30.
    virtual void onAnswerApplies(const std::map<int, std::string>& applies, int decision) = 0;
    virtual void onChangeRoomIcon(const std::string& file) = 0;
    virtual void onSearchMember(const std::string& text) = 0;
    virtual void onSearchApply(const std::string& text) = 0;
    virtual void onCollectShare() = 0;
    virtual void onRequestShareLog() = 0;
    virtual void onRequestPassword() = 0;
    virtual void onRefreshApplies() = 0;
    virtual void onSelectPage(int page) = 0;
    virtual void onShown() = 0;
    virtual void onHidden() = 0;
  };
};

class VELA_FORMS_API IGuiRoomPswConfirm {
  VELA_GUI_INTERFACE(IGuiRoomPswConfirm);
  // The port is an unsigned short: a larger int is cut to 16 bits without an error, so 70000 would
  // arrive as 4464. Check the range before the call.
  virtual void show(const std::string& address, unsigned short port, int roomId) = 0;
  virtual void hide() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // Has the three values of show plus the password, so the listener can enter the room from this
    // report alone. onCancel names no room.
    virtual void onConfirm(const std::string& address, unsigned short port, int roomId,
                           const std::string& password) = 0;
    virtual void onCancel() = 0;
  };
};
