#include "lumora/features/CGameInfo.h"

#include "lumora/frame/ChannelLog.h"

int CGameInfo::getRoleInRoom(int roomId, const Net::_tNetPlayerInfo& player) const {
  Frame::gameLog().info("Player Permission " + std::to_string(player.roleCode));
  if (player.roleCode == 1006) return 1006;
  if (roomId == int(player.memberRoomId)) return int(player.roleCode);
  return 1005;
}

bool CGameInfo::canGrantRole(int role, int holders) {
  switch (role) {
    case 1001: return holders > 1;
    case 1002:
    case 1003: return holders >= 50;
    case 1004: return holders >= 1000;
    default: return false;
  }
}
