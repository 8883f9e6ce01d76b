#include "roomlink/room/RoomInfo.h"

#include "net/INetListener.h"
#include "roomlink/frame/GameApp.h"
#include "roomlink/room/Club.h"

namespace ac {

CRoomInfo& CRoomInfo::instance() {
  static CRoomInfo receiver;
  return receiver;
}

int32_t CRoomInfo::onMsg(uint32_t msg, void*) {
  switch (msg) {
    case 24:
      // Sub-hosts (8), hosts (4), their assistants (5) and the members.
      if (Net::INetListener* l = netListener())
        l->onStatisticsRoomMember(roleCount(8), roleCount(4), roleCount(5),
                                  static_cast<int>(CClub::instance().memberCount()));
      return 0;
    default:
      return -1;
  }
}

int CRoomInfo::slotOf(int32_t role) {
  switch (role) {
    case 1: return 0;
    case 8: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
  }
}

void CRoomInfo::clearRoleCounts() {
  for (int32_t& count : m_counts) count = 0;
}

void CRoomInfo::incRoleCount(int32_t role) {
  const int slot = slotOf(role);
  if (slot >= 0) ++m_counts[slot];
}

void CRoomInfo::decRoleCount(int32_t role) {
  const int slot = slotOf(role);
  if (slot >= 0 && m_counts[slot] > 0) --m_counts[slot];
}

int32_t CRoomInfo::roleCount(int32_t role) const {
  const int slot = slotOf(role);
  return slot >= 0 ? m_counts[slot] : 0;
}

}  // namespace ac
