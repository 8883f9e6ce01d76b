#include "CDataPack.h"

#include <cstring>

#include "oskit/Text.h"

namespace {
constexpr int kMaxStringUnits = 0x8000;
}

const char* CDataPack::Error::what() const noexcept { return ""; }

CDataPack::CDataPack() : m_buffer(nullptr), m_readPos(0), m_used(0), m_capacity(0), m_written(0) {}

CDataPack::CDataPack(int capacity) : CDataPack() {
  if (capacity > 0) {
    m_buffer = new unsigned char[capacity];
    m_capacity = capacity;
  }
}

CDataPack::CDataPack(const CDataPack& other)
    : m_buffer(nullptr), m_readPos(other.m_readPos), m_used(other.m_used),
      m_capacity(other.m_capacity), m_written(other.m_written) {
  if (m_capacity > 0) {
    m_buffer = new unsigned char[m_capacity];
    std::memcpy(m_buffer, other.m_buffer, m_capacity);
  }
}

CDataPack& CDataPack::operator=(const CDataPack& other) {
  if (this == &other) return *this;
  unsigned char* copy = nullptr;
  if (other.m_capacity > 0) {
    copy = new unsigned char[other.m_capacity];
    std::memcpy(copy, other.m_buffer, other.m_capacity);
  }
  delete[] m_buffer;
  m_buffer = copy;
  m_readPos = other.m_readPos;
  m_used = other.m_used;
  m_capacity = other.m_capacity;
  m_written = other.m_written;
  return *this;
}

CDataPack::~CDataPack() { delete[] m_buffer; }

void CDataPack::_write(int tag, const void* src, int count) {
  const int32_t tag32 = tag;
  if (m_capacity < m_used + count + 4) {
    const int32_t grown = count + 2 * m_capacity + 4;
    unsigned char* buffer = new unsigned char[grown];
    if (m_used > 0) std::memcpy(buffer, m_buffer, m_used);
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = grown;
  }
  std::memcpy(m_buffer + m_used, &tag32, 4);
  if (count > 0) std::memcpy(m_buffer + m_used + 4, src, count);
  m_used += count + 4;
  if (m_used > m_written) m_written = m_used;
}

void CDataPack::_read(int tag, void* dst, int count) {
  // Bounded by what was written: the bytes beyond it were never set.
  if (m_readPos < 0 || m_written - m_readPos < 4) throw Error();
  int32_t stored;
  std::memcpy(&stored, m_buffer + m_readPos, 4);
  m_readPos += 4;
  if (stored != tag) throw Error();
  if (count < 0 || m_written - m_readPos < count) throw Error();
  if (count > 0) std::memcpy(dst, m_buffer + m_readPos, count);
  m_readPos += count;
}

void CDataPack::writeBool(const bool& v) {
  const unsigned char b = v ? 1 : 0;
  _write(VT_BOOL, &b, 1);
}
void CDataPack::writeShort(const short& v) {
  const int16_t s = v;
  _write(VT_SHORT, &s, 2);
}
void CDataPack::writeInt(const int& v) {
  const int32_t i = v;
  _write(VT_INT, &i, 4);
}
void CDataPack::writeLong(const long& v) {
  const int32_t i = static_cast<int32_t>(v);
  _write(VT_LONG, &i, 4);
}
void CDataPack::writeDWord(const unsigned long& v) {
  const uint32_t u = static_cast<uint32_t>(v);
  _write(VT_DWORD, &u, 4);
}
void CDataPack::writeFloat(const float& v) { _write(VT_FLOAT, &v, 4); }
void CDataPack::writeDouble(const double& v) { _write(VT_DOUBLE, &v, 8); }

void CDataPack::writeString(const std::string& v) {
  if (v.size() >= static_cast<size_t>(kMaxStringUnits)) throw Error();
  const short len = static_cast<short>(v.size());
  writeShort(len);
  _write(VT_STRING, v.data(), len);
}

void CDataPack::writeWString(const std::wstring& v) {
  const std::u16string units = Os::wideToUtf16(v);
  if (units.size() >= static_cast<size_t>(kMaxStringUnits)) throw Error();
  const short len = static_cast<short>(units.size());
  writeShort(len);
  _write(VT_WSTRING, units.data(), len * 2);
}

void CDataPack::writePointer(const void* v) {
  const uint64_t p = reinterpret_cast<uintptr_t>(v);
  _write(VT_POINTER, &p, 8);
}

bool CDataPack::readBool() {
  unsigned char b = 0;
  _read(VT_BOOL, &b, 1);
  return b != 0;
}
short CDataPack::readShort() {
  int16_t s = 0;
  _read(VT_SHORT, &s, 2);
  return s;
}
int CDataPack::readInt() {
  int32_t i = 0;
  _read(VT_INT, &i, 4);
  return i;
}
long CDataPack::readLong() {
  int32_t i = 0;
  _read(VT_LONG, &i, 4);
  return i;
}
unsigned long CDataPack::readDWord() {
  uint32_t u = 0;
  _read(VT_DWORD, &u, 4);
  return u;
}
float CDataPack::readFloat() {
  float f = 0;
  _read(VT_FLOAT, &f, 4);
  return f;
}
double CDataPack::readDouble() {
  double d = 0;
  _read(VT_DOUBLE, &d, 8);
  return d;
}

std::string CDataPack::readString() {
  const short len = readShort();
  if (len < 0) throw Error();
  std::string s(static_cast<size_t>(len), '\0');
  _read(VT_STRING, s.data(), len);
  return s;
}

std::wstring CDataPack::readWString() {
  const short len = readShort();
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

void CDataPack::reset() {
  m_readPos = 0;
  m_used = 0;
}
