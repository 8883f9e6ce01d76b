#include "roomlink/room/RoomInfo.h"

namespace ac {

CRoomInfo& CRoomInfo::instance() {
  static CRoomInfo receiver;
  return receiver;
}

int32_t CRoomInfo::onMsg(uint32_t, void*) { return -1; }

}  // namespace ac
