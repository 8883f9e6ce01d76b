#pragma once
// The byte records that the reply receiver hands to the logic thread: plain
// little-endian values without gaps, counted texts and counted arrays.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ac {

class CParamManage;

class CReplyRecord {
 public:
  void putInt32(int32_t value) { put(&value, 4); }
  void putInt16(int16_t value) { put(&value, 2); }
  void putByte(uint8_t value) { put(&value, 1); }
  void put(const void* bytes, size_t n);
  // A counted text: L is n when n exceeds the text's length, else n + 1; a cap
  // above 0 bounds L. The last of the L bytes is always 0.
  void putText(const char* text, int32_t n, int32_t cap = 0);
  // The text up to its zero.
  void putText(const char* text);
  // A counted array: the count, then count elements of elemSize bytes. Without
  // elements and with a count other than 0 nothing at all is written.
  void putArray(int32_t count, const void* elems, int32_t elemSize);

  const uint8_t* data() const { return m_bytes.data(); }
  int32_t size() const { return static_cast<int32_t>(m_bytes.size()); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace ac
