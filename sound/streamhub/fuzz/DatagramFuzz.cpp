// Any bytes through the datagram decoder; what it accepts encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  streamhub::Datagram d;
  if (!streamhub::decode(data, size, d)) return 0;
  // The head's three padding bytes are not kept.
  const auto again = streamhub::encode(d);
  if (again.size() != size || std::memcmp(again.data(), data, 5) != 0 ||
      std::memcmp(again.data() + 8, data + 8, size - 8) != 0)
    std::abort();
  return 0;
}
