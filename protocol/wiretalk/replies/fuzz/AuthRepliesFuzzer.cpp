#include "ReplyFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Commands 0..1199 cover the authentication catalogue (1, 2, 8).
  ac::fuzz::runFrame(data, size, &ac::decodeAuthCommand, 0);
  return 0;
}
