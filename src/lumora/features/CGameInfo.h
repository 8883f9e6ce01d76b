#pragma once
// Game information: the own record, the current room and the room rules that follow from
// them.
#include "net/NetRecords.h"

class CGameInfo {
 public:
  CGameInfo() = default;
  virtual ~CGameInfo() = default;

  Net::_tNetPlayerInfo* getSelfInfo() { return &m_self; }
  void setSelfInfo(const Net::_tNetPlayerInfo& info) { m_self = info; }
  // The current room; its id is 0 outside the rooms.
  Net::_tNetRoomInfo* getRoomInfo() { return &m_room; }
  void setRoomInfo(const Net::_tNetRoomInfo& room) { m_room = room; }

  // The role that counts in the room: 1006 for a game master everywhere, the player's role
  // in the room where it was granted, else 1005.
  int getRoleInRoom(int roomId, const Net::_tNetPlayerInfo& player) const;
  // True when no more players may be appointed to the role: more than 1 vice owner (1001),
  // 50 hosts (1002) or host assistants (1003), 1000 members (1004); other roles never fill.
  static bool canGrantRole(int role, int holders);

 private:
  Net::_tNetPlayerInfo m_self;
  Net::_tNetRoomInfo m_room;
};
