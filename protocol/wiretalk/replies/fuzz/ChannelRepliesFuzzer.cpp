#include "ReplyFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Commands 0..1199 cover the channel-list catalogue (37, 85, 1001).
  ac::fuzz::runFrame(data, size, &ac::decodeChannelListCommand, 0);
  return 0;
}
