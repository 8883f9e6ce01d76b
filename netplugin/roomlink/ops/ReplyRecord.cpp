/*
 * Builds a reply's byte record by appending each value to one growing buffer. Nothing marks types
 * or positions, so the reader must take the values in the order they were put. Texts and arrays
 * start with a count that tells the reader how far they reach.
 */
#include "roomlink/ops/ReplyRecord.h"

#include <cstring>

namespace ac {

void CReplyRecord::put(const void* bytes, size_t n) {
  if (!n) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  if (p)
    m_bytes.insert(m_bytes.end(), p, p + n);
  else
    m_bytes.resize(m_bytes.size() + n, 0);
}

void CReplyRecord::putText(const char* text, int32_t n, int32_t cap) {
  if (!text) {
    text = "";
    n = 0;
  }
  if (n < 0) n = 0;
  const size_t length = strnlen(text, static_cast<size_t>(n));
  // With "abc", n 3 gives 4 bytes and n 5 gives 5. The total is at least 1, so total - 1 below
  // cannot wrap.
  uint32_t total = static_cast<uint32_t>(n) > length ? static_cast<uint32_t>(n) : static_cast<uint32_t>(n) + 1;
  if (cap > 0 && total > static_cast<uint32_t>(cap)) total = static_cast<uint32_t>(cap);
  put(&total, 4);
  const size_t start = m_bytes.size();
  m_bytes.resize(start + total, 0);
  // Only the bytes the caller vouched for are read.
  const size_t copy = total - 1 < static_cast<uint32_t>(n) ? total - 1 : static_cast<size_t>(n);
  std::memcpy(m_bytes.data() + start, text, copy);
  m_bytes[start + total - 1] = 0;
}

void CReplyRecord::putText(const char* text) {
  if (!text) text = "";
  putText(text, static_cast<int32_t>(std::strlen(text)));
}

void CReplyRecord::putArray(int32_t count, const void* elems, int32_t elemSize) {
  if (!elems && count != 0) return;
  if (count < 0 || elemSize < 0) return;
  putInt32(count);
  put(elems, static_cast<size_t>(count) * static_cast<size_t>(elemSize));
}

}  // namespace ac
