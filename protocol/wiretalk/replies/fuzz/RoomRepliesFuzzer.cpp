#include "ReplyFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Commands 950..2149 cover the room catalogue (1001..1128).
  ac::fuzz::runFrame(data, size, &ac::decodeRoomCommand, 950);
  return 0;
}
