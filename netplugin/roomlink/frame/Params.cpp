/*
 * Writes and reads the flat parameter blocks that travel with posted messages. CParamManage fills
 * a block through the CBuf cursor, and the receiver walks the same fields in the same order, since
 * the block holds no field names or types. CStepParams is the checked reader: it knows its length,
 * and a field that does not fit gives zeros, an empty text or null and puts the cursor at the end.
 */
#include "roomlink/frame/Params.h"

#include <cstring>
#include <new>

namespace oldcode {

CBuf::CBuf(void* block)
    : m_start(static_cast<uint8_t*>(block)), m_cursor(static_cast<uint8_t*>(block)), m_capacity(0) {}

void CBuf::write(const void* src, int32_t size, int32_t count) {
  // The cursor is null when the block was not allocated, so writes then do nothing.
  if (!m_cursor) return;
  const size_t n = static_cast<size_t>(size) * static_cast<size_t>(count);
  if (src && n) std::memcpy(m_cursor, src, n);
  // Moves on even without a source, which leaves the zeros of a new block in place as a gap.
  m_cursor += n;
}

void CBuf::read(void* dst, int32_t size, int32_t count) {
  if (!m_cursor) return;
  const size_t n = static_cast<size_t>(size) * static_cast<size_t>(count);
  if (dst && n) std::memcpy(dst, m_cursor, n);
  m_cursor += n;
}

}  // namespace oldcode

namespace ac {

CParamManage::CParamManage(int32_t length) : oldcode::CBuf(nullptr), m_owned(false) {
  if (length > 0) {
    // The trailing parentheses zero the bytes, and a failed allocation gives null instead of
    // throwing.
    m_start = new (std::nothrow) uint8_t[static_cast<size_t>(length)]();
    m_cursor = m_start;
    m_capacity = m_start ? length : 0;
  }
}

CParamManage::CParamManage(void* block) : oldcode::CBuf(block), m_owned(false) {}

CParamManage::~CParamManage() {
  if (m_owned) freeBlock(m_start);
}

void CParamManage::push(const void* src, int32_t size, int32_t count) {
  if (!m_cursor) return;
  if (count >= 0) {
    std::memcpy(m_cursor, &count, sizeof count);
    m_cursor += sizeof count;
    write(src, size, count);
  } else {
    write(src, size, 1);
  }
}

void CParamManage::pushText(const char* text) {
  if (!text) text = "";
  // The length counts the terminator: "abc" stores 4 and then four bytes, 8 in total, the same as
  // textSize returns.
  const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
  write(&n, 4, 1);
  write(text, 1, static_cast<int32_t>(n));
}

int32_t CParamManage::textSize(const char* text) { return 4 + static_cast<int32_t>(text ? std::strlen(text) : 0) + 1; }

void CParamManage::takeArray(CParamManage& block, const void** elems, int32_t* count, int32_t elemSize) {
  if (!elems || !block.m_cursor) return;
  if (count) {
    std::memcpy(count, block.m_cursor, sizeof *count);
    // The elements are not copied; the pointer set next leads into the block and is valid only as
    // long as the block is.
    block.m_cursor += sizeof *count;
    *elems = block.m_cursor;
    block.m_cursor += static_cast<size_t>(*count) * static_cast<size_t>(elemSize);
  } else {
    *elems = block.m_cursor;
    block.m_cursor += elemSize;
  }
}

// Has to be delete[] on uint8_t, to match the allocation in the length constructor.
void CParamManage::freeBlock(void* block) { delete[] static_cast<uint8_t*>(block); }

CStepParams::CStepParams(const void* bytes, int32_t length)
    : m_start(static_cast<const uint8_t*>(bytes)), m_pos(m_start), m_length(bytes && length > 0 ? length : 0) {}

const uint8_t* CStepParams::take(int32_t n) {
  if (n < 0 || n > remaining()) {
    m_pos = m_start + m_length;
    return nullptr;
  }
  const uint8_t* p = m_pos;
  m_pos += n;
  return p;
}

void CStepParams::readBytes(void* dst, int32_t n) {
  if (n <= 0) return;
  // A short read keeps what is there: with 2 bytes left, a 4-byte read copies those two and zeroes
  // the other two.
  const int32_t have = remaining() < n ? remaining() : n;
  if (dst) {
    if (have > 0) std::memcpy(dst, m_pos, static_cast<size_t>(have));
    std::memset(static_cast<uint8_t*>(dst) + have, 0, static_cast<size_t>(n - have));
  }
  m_pos += have;
}

int32_t CStepParams::readInt32() {
  int32_t v = 0;
  readBytes(&v, sizeof v);
  return v;
}

int16_t CStepParams::readInt16() {
  int16_t v = 0;
  readBytes(&v, sizeof v);
  return v;
}

uint8_t CStepParams::readByte() {
  uint8_t v = 0;
  readBytes(&v, sizeof v);
  return v;
}

const char* CStepParams::readText(uint32_t* length) {
  if (length) *length = 0;
  const uint32_t n = readUInt32();
  if (n == 0) return "";
  if (n > static_cast<uint32_t>(remaining())) {
    // Going to the end makes later reads give zeros instead of taking text bytes for fields.
    m_pos = m_start + m_length;
    return "";
  }
  const char* text = reinterpret_cast<const char*>(m_pos);
  m_pos += n;
  // The cursor has already passed the text, so an unterminated one yields "" while the next field
  // is still read from its own place.
  if (text[n - 1] != '\0') return "";
  if (length) *length = n;
  return text;
}

const uint8_t* CStepParams::readArray(int32_t& count, int32_t elemSize) {
  count = readInt32();
  // Multiplied in 64 bits because a count of 0x40000000 with 4-byte elements needs 2^32, which a
  // 32-bit product cannot hold.
  if (count <= 0 || elemSize <= 0 || static_cast<int64_t>(count) * elemSize > static_cast<int64_t>(remaining())) {
    // A count of 0 is a valid empty array, so the cursor stays right behind it and reading goes
    // on.
    if (count != 0) m_pos = m_start + m_length;
    count = 0;
    return nullptr;
  }
  return take(count * elemSize);
}

}  // namespace ac
