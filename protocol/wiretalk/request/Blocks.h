#pragma once
// Request blocks: copies of the caller's arguments, cut to their fields.
#include <cstdint>
#include <cstring>

#include "wiretalk/transport/NetApp.h"

namespace ac {

// Copies at most N - 1 characters; the field stays terminated.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (!text) return;
  size_t n = 0;
  while (n + 1 < N && text[n]) ++n;
  std::memcpy(field, text, n);
}

struct ConnectBlock : RequestBlock {
  char host[20];
  uint16_t port = 0;
  int32_t timeout = 0;
};

struct WebPageBlock : RequestBlock {
  char url[128];
  uint8_t body[1024];
  int32_t bodyLength = 0;
};

}  // namespace ac
