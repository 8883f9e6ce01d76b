/*
 * Packs typed values into one growing byte buffer and reads them back in the order they were
 * written. Each value is a four-byte tag followed by its payload, and a string is two such values:
 * a short holding its length, then the tagged characters. Writes append at m_used while reads move
 * m_readPos, so the two can interleave. Reads are bounded by _end(), the end of the bytes written,
 * not by the capacity; a different tag or too few bytes throws Error.
 */
#include "base/CDataPack.h"

#include <climits>
#include <cstring>

#include "oskit/Text.h"

const char* CDataPack::Error::what() const noexcept { return ""; }

CDataPack::CDataPack() : m_buffer(nullptr), m_readPos(0), m_used(0), m_capacity(0), m_written(0) {}

CDataPack::CDataPack(int capacity) : CDataPack() {
  if (capacity > 0) {
    m_buffer = new unsigned char[capacity];
    m_capacity = capacity;
  }
}

// The copy gets its own buffer of the same capacity but takes over only the bytes up to _end(),
// the rest being unset. It continues reading where the source stands.
CDataPack::CDataPack(const CDataPack& other)
    : m_buffer(nullptr),
      m_readPos(other.m_readPos),
      m_used(other.m_used),
      m_capacity(other.m_capacity),
      m_written(other._end()) {
  if (m_capacity > 0) {
    m_buffer = new unsigned char[m_capacity];
    if (m_written > 0) std::memcpy(m_buffer, other.m_buffer, size_t(m_written));
  }
}

CDataPack& CDataPack::operator=(const CDataPack& other) {
  if (this == &other) return *this;
  unsigned char* copy = nullptr;
  if (other.m_capacity > 0) {
    // Allocated before the old buffer is freed, so a failed allocation leaves this pack as it was.
    copy = new unsigned char[other.m_capacity];
    if (other._end() > 0) std::memcpy(copy, other.m_buffer, size_t(other._end()));
  }
  delete[] m_buffer;
  m_buffer = copy;
  m_readPos = other.m_readPos;
  m_used = other.m_used;
  m_capacity = other.m_capacity;
  m_written = other._end();
  return *this;
}

CDataPack::~CDataPack() { delete[] m_buffer; }

void CDataPack::_fail() { throw Error(); }

void CDataPack::_grow(int32_t more) {
  // Summed in 64 bits, because m_used plus more could overflow an int32_t before the limit check.
  const int64_t needed = int64_t(m_used) + more;
  if (needed > INT32_MAX) throw Error();
  // Twice the capacity plus the value: amortised constant appends.
  int64_t grown = int64_t(m_capacity) * 2 + more;
  if (grown < needed) grown = needed;
  if (grown > INT32_MAX) grown = INT32_MAX;
  unsigned char* buffer = new unsigned char[size_t(grown)];
  // Copies up to _end() rather than m_used: after a reset the earlier bytes beyond m_used can
  // still be read.
  if (_end() > 0) std::memcpy(buffer, m_buffer, size_t(_end()));
  delete[] m_buffer;
  m_buffer = buffer;
  m_capacity = int32_t(grown);
}

void CDataPack::reserve(int capacity) {
  if (capacity <= m_capacity) return;
  unsigned char* buffer = new unsigned char[size_t(capacity)];
  if (_end() > 0) std::memcpy(buffer, m_buffer, size_t(_end()));
  delete[] m_buffer;
  m_buffer = buffer;
  m_capacity = capacity;
}

void CDataPack::_write(int tag, const void* src, int count) {
  const int32_t tag32 = tag;
  if (m_capacity - m_used < count + 4) _grow(count + 4);
  std::memcpy(m_buffer + m_used, &tag32, 4);
  if (count > 0) std::memcpy(m_buffer + m_used + 4, src, count);
  m_used += count + 4;
}

void CDataPack::_read(int tag, void* dst, int count) {
  // Bounded by what was written: the bytes beyond it were never set.
  if (m_readPos < 0 || _end() - m_readPos < 4) throw Error();
  int32_t stored;
  std::memcpy(&stored, m_buffer + m_readPos, 4);
  m_readPos += 4;
  if (stored != tag) throw Error();
  if (count < 0 || _end() - m_readPos < count) throw Error();
  if (count > 0) std::memcpy(dst, m_buffer + m_readPos, count);
  m_readPos += count;
}

void CDataPack::_writeStringSlow(const std::string& v) {
  // Checked before the first write, so a refused string leaves the pack unchanged and len fits a
  // short.
  if (v.size() >= static_cast<size_t>(kMaxStringUnits)) throw Error();
  const short len = static_cast<short>(v.size());
  writeShort(len);
  _write(VT_STRING, v.data(), len);
}

void CDataPack::writeWString(const std::wstring& v) {
  const std::u16string units = Os::wideToUtf16(v);
  if (units.size() >= static_cast<size_t>(kMaxStringUnits)) throw Error();
  // The length counts UTF-16 units, so a character outside the basic plane counts as two.
  const short len = static_cast<short>(units.size());
  writeShort(len);
  _write(VT_WSTRING, units.data(), len * 2);
}

void CDataPack::writePointer(const void* v) {
  // Widened to 64 bits so that the payload is eight bytes whatever the pointer size.
  const uint64_t p = reinterpret_cast<uintptr_t>(v);
  _write(VT_POINTER, &p, 8);
}

std::string CDataPack::_readStringSlow() {
  const short len = readShort();
  if (len < 0) throw Error();
  // Straight from the buffer into the result.
  if (m_readPos < 0 || _end() - m_readPos < 4) throw Error();
  int32_t stored;
  std::memcpy(&stored, m_buffer + m_readPos, 4);
  m_readPos += 4;
  if (stored != VT_STRING || _end() - m_readPos < len) throw Error();
  std::string s(reinterpret_cast<const char*>(m_buffer + m_readPos), static_cast<size_t>(len));
  m_readPos += len;
  return s;
}

std::wstring CDataPack::readWString() {
  const short len = readShort();
  // A negative length would turn into a huge size in the conversion below.
  if (len < 0) throw Error();
  std::u16string units(static_cast<size_t>(len), u'\0');
  _read(VT_WSTRING, units.data(), len * 2);
  return Os::utf16ToWide(units);
}

void* CDataPack::readPointer() {
  uint64_t p = 0;
  _read(VT_POINTER, &p, 8);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(p));
}

// Rewinds reading and writing but keeps the buffer. The written end must be taken before m_used
// becomes 0, or readers would lose the earlier bytes.
void CDataPack::reset() {
  m_written = _end();
  m_readPos = 0;
  m_used = 0;
}
