#pragma once
// The member page of the room manager window ("MemberManagerCtrl"): a row per member
// with id, name, role name and online state; the search "Edit1" and "Button1", the role
// buttons "Button2".."Button6" for the selected member, the sorts "Button7".."Button10".
#include "gui/GuiRecords.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerListPage.h"

class VELA_FORMS_API CGuiCtrlMemberManagelist : public CGuiRoomManagerListPage {
 public:
  // The role buttons "Button2".."Button6".
  static const int RoleButtons = 5;

  explicit CGuiCtrlMemberManagelist(IRoomManagerPageOwner* owner);
  ~CGuiCtrlMemberManagelist() override;

  virtual void addMember(const Gui::_tGuiRoomMemberMgr& member);
  virtual void updatePlayer(const Gui::_tGuiPlayerInfo& info);
  virtual void updateButtons();
  void removeMember(int playerId);
  void setMemberRole(int playerId, int role);
  // True in `locked` locks that role button.
  void setLocks(const bool (&locked)[RoleButtons]);
  void setReady(bool ready) { m_ready = ready; }
  // Empties the page as a clear of the window does.
  void clearPage();

  bool ready() const { return m_ready; }

  void onItemClicked(int index) override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditAccepted(int index, const CEGUI::String& text) override;

 private:
  CEGUI::String roleName(int role) const;
  void sortByRole();
  void search(const CEGUI::String& text);

  bool m_hasRows = false;
  bool m_ready = true;
  bool m_permissions[RoleButtons] = {};
  // The order of the next press of each sort button, for every member page.
  static bool s_ascending[4];
};
