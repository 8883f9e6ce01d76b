#include "roomlink/room/OnMic.h"

namespace ac {

COnMic& COnMic::instance() {
  static COnMic receiver;
  return receiver;
}

int32_t COnMic::onMsg(uint32_t, void*) { return -1; }

}  // namespace ac
