#pragma once
// Cipher keys: the two fixed-key settings and the conversions into 16-byte keys.
// Key bytes are never written to any log.
#include <cstddef>
#include <cstdint>

#include "wiretalk/WiretalkApi.h"

namespace ac {

struct CipherKey {
  uint8_t bytes[16] = {};
  void Clear();
};

// A text copied into a zeroed key: at most 16 characters, up to its terminator.
WIRETALK_API CipherKey KeyFromText(const char* text);
// A received session key blob: at most 16 bytes, copying stops at the first zero.
WIRETALK_API CipherKey KeyFromBlob(const uint8_t* bytes, size_t n);

// Fixed-key settings; the servers expect the defaults. Set before the network thread runs.
WIRETALK_API void SetLobbyFixedKey(const char* text);
WIRETALK_API void SetRoomFixedKey(const char* text);
WIRETALK_API void ResetFixedKeys();
WIRETALK_API CipherKey LobbyFixedKey();
WIRETALK_API CipherKey RoomFixedKey();

}  // namespace ac
