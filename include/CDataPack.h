#pragma once
// A growable buffer of tagged values, written in order and read back in the same order.
// Layout: each value is a 4-byte little-endian tag followed by its payload.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "vela_root/VelaRootApi.h"

class VELA_ROOT_API CDataPack {
 public:
  enum _eValueType {
    VT_BOOL = 0,
    VT_SHORT = 1,
    VT_INT = 2,
    VT_LONG = 3,
    VT_DWORD = 4,
    VT_FLOAT = 5,
    VT_DOUBLE = 6,
    VT_STRING = 7,
    VT_WSTRING = 8,
    VT_POINTER = 9,
  };

  // Thrown on a tag mismatch, a bad string length or a read past the written data.
  class VELA_ROOT_API Error : public std::exception {
   public:
    const char* what() const noexcept override;
  };

  CDataPack();
  explicit CDataPack(int capacity);
  CDataPack(const CDataPack& other);
  CDataPack& operator=(const CDataPack& other);
  virtual ~CDataPack();

  // Fixed-size values: tag and value written in one step.
  void writeBool(const bool& v) { _put(VT_BOOL, static_cast<unsigned char>(v ? 1 : 0)); }
  void writeShort(const short& v) { _put(VT_SHORT, static_cast<int16_t>(v)); }
  void writeInt(const int& v) { _put(VT_INT, static_cast<int32_t>(v)); }
  void writeLong(const long& v) { _put(VT_LONG, static_cast<int32_t>(v)); }              // stored as 4 bytes
  void writeDWord(const unsigned long& v) { _put(VT_DWORD, static_cast<uint32_t>(v)); }  // stored as 4 bytes
  void writeFloat(const float& v) { _put(VT_FLOAT, v); }
  void writeDouble(const double& v) { _put(VT_DOUBLE, v); }
  void writeString(const std::string& v);
  void writeWString(const std::wstring& v);  // stored as UTF-16 code units
  void writePointer(const void* v);          // tag 9, 8 bytes

  bool readBool() { return _get<unsigned char>(VT_BOOL) != 0; }
  short readShort() { return _get<int16_t>(VT_SHORT); }
  int readInt() { return _get<int32_t>(VT_INT); }
  long readLong() { return _get<int32_t>(VT_LONG); }
  unsigned long readDWord() { return _get<uint32_t>(VT_DWORD); }
  float readFloat() { return _get<float>(VT_FLOAT); }
  double readDouble() { return _get<double>(VT_DOUBLE); }
  std::string readString();
  std::wstring readWString();
  void* readPointer();

  // Rewinds reading and writing to the start; the buffer, its bytes and its capacity
  // stay, so what was written before can be read again.
  void reset();
  // Makes room for at least capacity bytes in all; what was written stays.
  void reserve(int capacity);

  const unsigned char* data() const { return m_buffer; }
  int size() const { return m_used; }
  int capacity() const { return m_capacity; }
  int readPosition() const { return m_readPos; }

 private:
  void _write(int tag, const void* src, int count);
  void _read(int tag, void* dst, int count);
  // Grows the buffer geometrically so that `more` bytes fit after the used ones.
  void _grow(int32_t more);
  [[noreturn]] static void _fail();

  template <typename T>
  void _put(int32_t tag, const T& v) {
    constexpr int32_t kStep = 4 + int32_t(sizeof(T));
    if (m_capacity - m_used < kStep) _grow(kStep);
    unsigned char* at = m_buffer + m_used;
    std::memcpy(at, &tag, 4);
    std::memcpy(at + 4, &v, sizeof(T));
    m_used += kStep;
    if (m_used > m_written) m_written = m_used;
  }

  // Reads stop at the bytes written, never at the capacity.
  template <typename T>
  T _get(int32_t tag) {
    if (m_readPos < 0 || m_written - m_readPos < 4) _fail();
    int32_t stored;
    std::memcpy(&stored, m_buffer + m_readPos, 4);
    m_readPos += 4;
    if (stored != tag || m_written - m_readPos < int32_t(sizeof(T))) _fail();
    T v;
    std::memcpy(&v, m_buffer + m_readPos, sizeof(T));
    m_readPos += int32_t(sizeof(T));
    return v;
  }

  unsigned char* m_buffer;
  int32_t m_readPos;
  int32_t m_used;
  int32_t m_capacity;
  int32_t m_written;  // end of the bytes ever written since the buffer was made; reads stop there
};
