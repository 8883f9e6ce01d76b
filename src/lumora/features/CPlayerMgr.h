#pragma once
// The player manager: the own record, the room players' records and the window-side copies
// of them.
#include <map>

#include "net/NetRecords.h"

namespace Gui {
struct _tGuiPlayerInfo;
}

class CPlayerMgr {
 public:
  CPlayerMgr() = default;
  virtual ~CPlayerMgr() = default;

  void setSelfInfo(const Net::_tNetPlayerInfo& info) { m_self = info; }
  Net::_tNetPlayerInfo& getSelfInfo() { return m_self; }
  bool isSelf(int id) const { return id == m_self.idx; }
  void setRoomId(int roomId) { m_roomId = roomId; }
  void clearRoomId() { m_roomId = 0; }
  int roomId() const { return m_roomId; }
  // The room player's record; null when the id is not known.
  Net::_tNetPlayerInfo* findPlayerById(int id);

  // Takes the record over the own record (same id) and the room player's, then tells the
  // message centre (message 1) with the window-side copy.
  virtual void updatePlayer(const Net::_tNetPlayerInfo& info);
  // The window record, field by field up to the role; the effective role is the role for a
  // GM (1006) or inside the role's own room, else 1005.
  void toGuiPlayerInfo(Gui::_tGuiPlayerInfo& out, const Net::_tNetPlayerInfo& info) const;

 private:
  Net::_tNetPlayerInfo m_self;
  std::map<int, Net::_tNetPlayerInfo> m_players;
  int m_roomId = 0;
};
