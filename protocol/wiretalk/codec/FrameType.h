#pragma once
// The frame-type byte at offset 2 of a typed frame.
#include <cstdint>

namespace ac {

enum FrameType : uint8_t {
  kLobbyTag = 0x5B,        // lobby frame as built; replaced before sending
  kRoomTag = 0x41,         // room frame as built; replaced before sending
  kSessionCipher = 0x54,   // body enciphered with the session key
  kFixedKeyCipher = 0x58,  // chained body enciphered with a fixed key
  kCompressed = 0x43,      // zlib body
};

// Largest frame and the largest plain body one can carry.
constexpr uint32_t kMaxFrame = 65535;
constexpr uint32_t kMaxBody = kMaxFrame - 3;
// Built frames of this length and more leave compressed instead of enciphered.
constexpr uint32_t kCompressThreshold = 256;

}  // namespace ac
