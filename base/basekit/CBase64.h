#pragma once
// Base64 text with the standard alphabet and "=" padding, no line breaks.
#include <cstdint>
#include <string>

#include "basekit/BasekitApi.h"

namespace Co {

class BASEKIT_API CBase64 {
 public:
  static std::string encode(const std::string& data);
  // Does not validate: characters outside the alphabet enter the arithmetic as 0xFF.
  // Decoding stops at a "=" in the third or fourth place of a group.
  static std::string decode(const std::string& text);

  static const std::string mAlphabet64;
  static const char mPad;
  static const uint32_t mNPos;
  static uint32_t mTable64[256];
};

}  // namespace Co
