/*
 * Builds the rows of the green-room list and passes the create-room button to the form; paging and
 * the other buttons are left to the base list.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlGreenRoomList.h"

#include "stagecore/CUtility.h"

// Both pointers are the same owner; the second keeps the type that offers createRoom.
CGuiCtrlGreenRoomList::CGuiCtrlGreenRoomList(IGreenOwner* owner)
    : CGuiCtrlRoomList(owner, PageBoxRule{4, true}), m_green(owner) {}

CGuiCtrlGreenRoomList::~CGuiCtrlGreenRoomList() = default;

// Each state icon stands for itself.
CGuiCtrlGreenRoomList::Item CGuiCtrlGreenRoomList::buildRow(const Gui::_tGuiRoomInfo& room) const {
  // Either flag disables the row's button and hides all its state icons.
  const bool blocked = room.entryBlockedA || room.entryBlockedB;
  const bool icons = !blocked;
  auto image = [](bool shown, const char* name) {
    return shown ? Ci::CUtility::mbc2CeguiString(name) : CEGUI::String();
  };
  Item row;
  row.texts = {Ci::CUtility::mbc2CeguiString(room.roomName), Ci::CUtility::fmtAsCeguiString("ID:%d", room.roomId),
               Ci::CUtility::fmtAsCeguiString("%d/%d", room.playerCount, room.capacity)};
  // Icons go by position, so empty entries hold their places; a closed room with a password shows
  // both icons.
  row.images = {CEGUI::String(),
                image(icons && room.hasPassword, "set:Skin2 image:ImageRoomStatePassword"),
                image(icons && room.closed, "set:Skin2 image:ImageRoomStateClose"),
                image(icons && room.membersOnly, "set:Skin2 image:ImageRoomStateVIP"),
                CEGUI::String(),
                CEGUI::String()};
  row.buttonsDisabled = {blocked};
  row.numbers = {room.roomId};
  return row;
}

void CGuiCtrlGreenRoomList::onButton(int index) {
  if (index == 4 && m_green) m_green->createRoom();
  CGuiCtrlRoomList::onButton(index);
}
