#include "roomlink/room/Club.h"

namespace ac {

CClub& CClub::instance() {
  static CClub receiver;
  return receiver;
}

int32_t CClub::onMsg(uint32_t, void*) { return -1; }

}  // namespace ac
