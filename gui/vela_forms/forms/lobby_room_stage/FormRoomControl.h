/*
 * Declares a form that puts three list controls, a sheet control and two sets of waiting marks
 * behind one client interface. The client drives it through the public overrides, while the
 * private owner base gives the lists a way back into the form. Row builders return rows by value
 * and the private helpers take a list by its base type, so building a row is kept apart from
 * placing it. The manager and listener pointers start null and are supplied through setters after
 * construction.
 */
#pragma once
// The room control panel (window 21, "FormRoomControlPanel"): three sheets, the microphone
// order, the users and the managers. The panel builds every row; the lists report row
// clicks, menus and buttons to the listener.
#include <map>
#include <string>

#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/SheetCtrl.h"
#include "vela_forms/forms/lobby_room_stage/CtrlRoomPlayerLists.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

// CGuiRoomListsOwner is a private base, so outside code cannot convert the form to it; only the
// form's own members can hand out that interface.
class VELA_FORMS_API CGuiFormRoomControl : public Gui::Core::Form,
                                           public IGuiRoomControl,
                                           public IGuiBase,
                                           private CGuiRoomListsOwner {
 public:
  // One row type for the builders and the list helpers below, so a built row can go to a list
  // without conversion.
  typedef Gui::Core::ListCtrl::Item Item;

  CGuiFormRoomControl();
  ~CGuiFormRoomControl() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  // The void pointer hides the type from the compiler. Pass an object as its
  // IGuiRoomControl::IListener base, the type m_listener holds, since with several bases another
  // base's address may differ.
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomControl::IListener* listener() const override { return m_listener; }

  // Reports a search of the user list.
  void searchUsers(const std::string& text) override;
  // The manager's timed update: the waiting marks of the user sheet and the user list.
  virtual void onTick(float seconds);

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;

  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& player) override;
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
  void moveMicOrder(int id, int how) override;
  void insertMicOrder(int afterId, const Gui::_tGuiRoomMicInfo& mic) override;
  void setMicButtonsEnabled(bool micButton, bool managerButton) override;
  void hideMemberSheet() override;
  void showMemberSheet() override;
  void setUserImage(Gui::_tGuiUserStamp stamp, int playerId) override;
  void clearUserImage(int playerId, int which) override;
  void setUserCount(int count) override;
  void setUserBusy(bool busy) override;
  void setUserWaiting(bool visible) override;
  void setBusy(bool busy) override;
  void setWaiting(bool visible) override;
  void disableAll() override;
  void enableAll() override;
  void setUserSheetEnabled(bool enabled) override;
  void setMaskVisible(int n, bool hidden) override;
  void notifyOpen() override;
  void notifyClose() override;
  void sortMembers(int column) override;

  bool inMicOrder() const override { return m_inMicOrder; }
  CGuiCtrlRoomMicOrdlist* micOrderList() const { return m_micOrderList; }
  CGuiCtrlRoomPlayerlist* playerList() const { return m_playerList; }
  CGuiCtrlRoomManagelist* managerList() const { return m_managerList; }
  Gui::Core::SheetCtrl* sheetCtrl() const { return m_sheetCtrl; }
  // Refers to the live map, not a copy: later changes to the stamps show through it, and it must
  // not outlive the form.
  const std::map<int, Gui::_tGuiUserStamp>& userImages() const { return m_userImages; }

  // The rows as built; `member` leaves out the name colour.
  Item userRow(int id, const std::string& name, int level, int role, int vip, int beauty, bool member) const;
  // Const and by value: building a row changes no member of the form, and the caller decides where
  // the row goes.
  Item micOrderRow(const Gui::_tGuiRoomMicInfo& mic) const;
  // DynamicImage1..3 of a mic-order row at `index`.
  static void setPositionDigits(Item& row, int index);

 private:
  // Takes the base ListCtrl, so one routine can serve any list derived from it; the row itself is
  // read only.
  void upsert(Gui::Core::ListCtrl& list, const Item& row, int position, int afterId);
  void replaceIfFound(Gui::Core::ListCtrl& list, const Item& row);
  void renumberMicOrder();
  void setAllEnabled(bool enabled);
  CEGUI::String stampImage(int playerId) const;
  CEGUI::Window* panelChild(const char* name) const;
  CEGUI::Window* userListChild(const std::string& name) const;
  // Has CEGUI's event handler signature; the returned bool tells CEGUI whether the event was
  // handled.
  bool evUserSheetDown(const CEGUI::EventArgs& args);

  IGuiMgr* m_mgr = nullptr;
  IGuiRoomControl::IListener* m_listener = nullptr;
  // These four pointers have no default value, unlike the two above, so the constructor must set
  // them before an accessor or override reads them.
  Gui::Core::SheetCtrl* m_sheetCtrl;
  CGuiCtrlRoomMicOrdlist* m_micOrderList;
  CGuiCtrlRoomPlayerlist* m_playerList;
  CGuiCtrlRoomManagelist* m_managerList;
  bool m_inMicOrder = false;
  // A map keeps at most one stamp per key, so several images for one player have to share a single
  // stamp entry.
  std::map<int, Gui::_tGuiUserStamp> m_userImages;
  // Two separate objects, so that a wait on one can start or end without disturbing the timing
  // state of the other.
  Gui::CWaitMarks m_userWait;
  Gui::CWaitMarks m_wait;
};
