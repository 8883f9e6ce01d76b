#pragma once
// Receiver of the room settings messages, and the room's office-holder counters.
#include <cstdint>

#include "roomlink/frame/OnMsg.h"

namespace ac {

class CRoomInfo : public IOnMsg {
 public:
  static CRoomInfo& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

  void clearRoleCounts();
  // Role numbers 1, 8, 4 and 5 are counted; others are not.
  void incRoleCount(int32_t role);
  void decRoleCount(int32_t role);
  int32_t roleCount(int32_t role) const;
  void setOwnRole(int32_t role) { m_ownRole = role; }
  int32_t ownRole() const { return m_ownRole; }

 private:
  CRoomInfo() = default;
  static int slotOf(int32_t role);
  int32_t m_counts[4] = {};
  int32_t m_ownRole = 0;
};

}  // namespace ac
