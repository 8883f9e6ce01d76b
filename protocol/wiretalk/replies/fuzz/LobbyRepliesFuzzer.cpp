#include "ReplyFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Commands 0..1199 cover the lobby catalogue (1..92, 1000..1011).
  ac::fuzz::runFrame(data, size, &ac::decodeLobbyCommand, 0);
  return 0;
}
