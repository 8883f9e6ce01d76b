#pragma once
// Incremental MD5 digest (RFC 1321).
#include <cstdint>
#include <string>

#include "basekit/BasekitApi.h"

namespace Co {

class BASEKIT_API CMD5 {
 public:
  CMD5();

  void feed(const std::string& data);
  // A length of 0 or less feeds nothing.
  void feed(const unsigned char* data, int length);

  // Both finalise once; the next feed then starts a new message.
  std::string hex();     // 32 lower-case hexadecimal digits
  std::string binary();  // the 16 digest bytes

  static const unsigned char mPad[64];

 private:
  void _init();
  void _update(const unsigned char* data, uint32_t length);
  void _finalise();
  void _transform(const unsigned char block[64]);

  uint32_t mCount[2];  // bits fed, low word first
  uint32_t mState[4];
  unsigned char mBlock[64];
  bool mInitialised;
  bool mFinalised;
};

}  // namespace Co
