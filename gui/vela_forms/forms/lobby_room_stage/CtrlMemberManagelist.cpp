/*
 * Turns member records into list rows, and row clicks and button presses into listener calls. Each
 * row carries the player id in numbers[0] and the role in numbers[1]; later updates find the row
 * by that id and replace it whole. The role buttons depend on three things together: rows present,
 * no answer awaited and the permission of that button. updateButtons() turns this state into
 * enabled windows, so a change of state shows only once it has run. Selecting a row reports it to
 * the listener, and setLocks() brings in the permissions for it.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlMemberManagelist.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

// Slots 0 to 3 belong to button indexes 6 to 9 in onButton(): id, name, role and online text.
bool CGuiCtrlMemberManagelist::s_ascending[4] = {true, true, true, true};

CGuiCtrlMemberManagelist::CGuiCtrlMemberManagelist(IRoomManagerPageOwner* owner) : CGuiRoomManagerListPage(owner) {}

// Detaching in this destructor lets virtual calls made on the way still reach this class's
// overrides; from a base destructor they no longer would.
CGuiCtrlMemberManagelist::~CGuiCtrlMemberManagelist() { Gui::Core::ListCtrl::detach(); }

// Without an owner or a manager the name is empty, so a row can still be built.
CEGUI::String CGuiCtrlMemberManagelist::roleName(int role) const {
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  return Ci::CUtility::mbc2CeguiString(mgr ? mgr->getRoleName(role) : std::string());
}

// Leaves s_ascending alone, so the automatic sort after an update does not turn the order of the
// next press on the role sort.
void CGuiCtrlMemberManagelist::sortByRole() { sortByNumber(1, true); }

// Builds the full row of four texts and two numbers, the shape setMemberRole() insists on. A known
// id replaces its row, so an id never gets a second one here. Unlike the update methods, this one
// does not sort.
void CGuiCtrlMemberManagelist::addMember(const Gui::_tGuiRoomMemberMgr& member) {
  Item row;
  row.texts = {Ci::CUtility::fmtAsCeguiString("%d", member.playerId),
               Ci::CUtility::fmtAsCeguiString("%s", member.name.c_str()), roleName(member.role),
               Ci::CUtility::mbc2CeguiString(member.online ? "在线" : "离线")};
  row.dynamicImages = {sexPicture(member.sex)};
  row.numbers = {member.playerId, member.role};
  if (Item* old = rowOf(member.playerId))
    setItem(old->index, row, false);
  else
    addItem(row, false);
  m_hasRows = true;
  updateButtons();
}

void CGuiCtrlMemberManagelist::updatePlayer(const Gui::_tGuiPlayerInfo& info) {
  if (Item* old = rowOf(info.playerId)) {
    Item row;
    row.texts = {Ci::CUtility::fmtAsCeguiString("%d", info.playerId),
                 Ci::CUtility::fmtAsCeguiString("%s", info.nickname.c_str()), roleName(info.role)};
    // The online text is not taken from the player record, so it is carried over from the old row.
    if (old->texts.size() > 3) row.texts.push_back(old->texts[3]);
    row.dynamicImages = {sexPicture(info.sex)};
    row.numbers = {info.playerId, info.role};
    setItem(old->index, row, true);
  }
  sortByRole();
}

// Runs the whole reset even for an unknown id: the wait for an answer ends, the selection goes and
// all permissions drop, because they applied to the member selected before.
void CGuiCtrlMemberManagelist::removeMember(int playerId) {
  if (Item* old = rowOf(playerId)) removeItem(old->index);
  m_hasRows = getItemCount() > 0;
  m_ready = true;
  setSelected(-1);
  for (bool& allowed : m_permissions) allowed = false;
  updateButtons();
  sortByRole();
}

void CGuiCtrlMemberManagelist::setMemberRole(int playerId, int role) {
  if (Item* old = rowOf(playerId)) {
    if (old->texts.size() == 4 && old->numbers.size() == 2) {
      // Edits a copy, because `old` points at the very row that setItem() replaces.
      Item row = *old;
      row.texts[2] = roleName(role);
      row.numbers[1] = role;
      setItem(old->index, row, true);
    }
    m_hasRows = true;
    m_ready = true;
    // The client hears the selection again and may send new permissions.
    if (getSelected() >= 0) onItemClicked(getSelected());
  }
  // Sorting comes last, so the selected index reported above still refers to the order before the
  // sort.
  sortByRole();
}

void CGuiCtrlMemberManagelist::setLocks(const bool (&locked)[RoleButtons]) {
  // Stores the opposite of the lock: locked[0] true makes m_permissions[0] false, which keeps
  // "Button2" disabled whatever the other state says.
  for (int i = 0; i < RoleButtons; ++i) m_permissions[i] = !locked[i];
  updateButtons();
}

void CGuiCtrlMemberManagelist::clearPage() {
  m_hasRows = false;
  m_ready = true;
  for (bool& allowed : m_permissions) allowed = false;
  clear();
  updateButtons();
}

void CGuiCtrlMemberManagelist::updateButtons() {
  disableSave();
  enable("Button1", true);
  const char* const buttons[RoleButtons] = {"Button2", "Button3", "Button4", "Button5", "Button6"};
  for (int i = 0; i < RoleButtons; ++i) enable(buttons[i], m_hasRows && m_ready && m_permissions[i]);
}

// The selection moves even when the index holds no row; the listener hears only of rows with both
// an id and a role.
void CGuiCtrlMemberManagelist::onItemClicked(int index) {
  setSelected(index);
  const Item* row = getItem(index);
  IGuiRoomManager::IListener* heard = listener();
  if (row && row->numbers.size() >= 2 && heard) heard->onSelectMember(row->numbers[0], row->numbers[1]);
}

// The search button, an edit change and an accepted edit all end here, so typing searches at each
// change. Empty text is passed on as well.
void CGuiCtrlMemberManagelist::search(const CEGUI::String& text) {
  if (IGuiRoomManager::IListener* heard = listener()) heard->onSearchMember(Ci::CUtility::CeguiString2mbc(text));
}

void CGuiCtrlMemberManagelist::onButton(int index) {
  if (index >= 0 && index <= 5) {
    const Item* row = getSelectedItem();
    IGuiRoomManager::IListener* heard = listener();
    if (index == 0) {
      search(getEditText(0));
    } else if (row && !row->numbers.empty()) {
      // Only a role change awaits an answer.
      m_ready = false;
      // Id and name are copied before the listener is called, since its answer may replace or
      // remove the row. The wait flag is set before the call too, so an answer given during the
      // call can end the wait.
      const int id = row->numbers[0];
      const std::string name = cell(*row, 1);
      if (heard) {
        switch (index) {
          case 1: heard->onSetRoleMember(id, name); break;
          case 2: heard->onSetRoleAssistant(id, name); break;
          case 3: heard->onSetRoleHost(id, name); break;
          case 4: heard->onSetRoleDeputy(id, name); break;
          // Only index 5 gets here, as the checks above leave 1 to 5.
          default: heard->onRemoveMembership(id, name); break;
        }
      }
    }
    updateButtons();
    return;
  }
  switch (index) {
    case 6: sortByNumber(0, nextOrder(s_ascending[0])); break;
    case 7: sortByText(1, nextOrder(s_ascending[1])); break;
    case 8: sortByNumber(1, nextOrder(s_ascending[2])); break;
    case 9: sortByText(3, nextOrder(s_ascending[3])); break;
    default: break;
  }
}

void CGuiCtrlMemberManagelist::onEditChanged(int /*index*/, const CEGUI::String& text) { search(text); }

void CGuiCtrlMemberManagelist::onEditAccepted(int /*index*/, const CEGUI::String& text) { search(text); }
