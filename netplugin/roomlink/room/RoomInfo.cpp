#include "roomlink/room/RoomInfo.h"

namespace ac {

CRoomInfo& CRoomInfo::instance() {
  static CRoomInfo receiver;
  return receiver;
}

int32_t CRoomInfo::onMsg(uint32_t, void*) { return -1; }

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
