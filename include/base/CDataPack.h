#pragma once
// A growable buffer of tagged values, written in order and read back in the same order.
// Layout: each value is a 4-byte little-endian tag followed by its payload. Not locked:
// one thread at a time uses a pack.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "base/VelaExport.h"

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
  void writeString(const std::string& v) {
    if (v.size() >= size_t(kMaxStringUnits) || !_putString(VT_STRING, v.data(), int16_t(v.size()), int32_t(v.size())))
      _writeStringSlow(v);
  }
  void writeWString(const std::wstring& v);  // stored as UTF-16 code units
  void writePointer(const void* v);          // tag 9, 8 bytes

  bool readBool() { return _get<unsigned char>(VT_BOOL) != 0; }
  short readShort() { return _get<int16_t>(VT_SHORT); }
  int readInt() { return _get<int32_t>(VT_INT); }
  long readLong() { return _get<int32_t>(VT_LONG); }
  unsigned long readDWord() { return _get<uint32_t>(VT_DWORD); }
  float readFloat() { return _get<float>(VT_FLOAT); }
  double readDouble() { return _get<double>(VT_DOUBLE); }
  std::string readString() {
    // Fast path: a whole, well-tagged length and string; anything else takes the
    // checked path, which throws where it always has.
    const int32_t pos = m_readPos;
    const int32_t end = _end();
    if (pos >= 0 && end - pos >= 10) {
      const unsigned char* at = m_buffer + pos;
      int32_t lenTag, strTag;
      int16_t len;
      std::memcpy(&lenTag, at, 4);
      std::memcpy(&len, at + 4, 2);
      std::memcpy(&strTag, at + 6, 4);
      if (lenTag == VT_SHORT && strTag == VT_STRING && len >= 0 && end - pos - 10 >= len) {
        m_readPos = pos + 10 + len;
        const char* src = reinterpret_cast<const char*>(at + 10);
        // A short string with written bytes behind it is copied at the full short size.
        return len <= kShortString && end - pos - 10 >= kShortString ? _shortString(src, len)
                                                                     : std::string(src, size_t(len));
      }
    }
    return _readStringSlow();
  }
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
  // One past the longest string, in bytes or UTF-16 units.
  static constexpr int kMaxStringUnits = 0x8000;

  void _write(int tag, const void* src, int count);
  void _read(int tag, void* dst, int count);
  // Grows the buffer geometrically so that `more` bytes fit after the used ones.
  void _grow(int32_t more);
  [[noreturn]] static void _fail();

  template <typename T>
  void _put(int32_t tag, const T& v) {
    constexpr int32_t kStep = 4 + int32_t(sizeof(T));
    const int32_t used = m_used;
    if (m_capacity - used < kStep) _grow(kStep);
    unsigned char* at = m_buffer + used;
    std::memcpy(at, &tag, 4);
    std::memcpy(at + 4, &v, sizeof(T));
    m_used = used + kStep;
  }

  // Reads stop at the bytes written, never at the capacity.
  template <typename T>
  T _get(int32_t tag) {
    constexpr int32_t kStep = 4 + int32_t(sizeof(T));
    const int32_t pos = m_readPos;
    if (pos >= 0 && _end() - pos >= kStep) {
      const unsigned char* at = m_buffer + pos;
      int32_t stored;
      T v;
      std::memcpy(&stored, at, 4);
      std::memcpy(&v, at + 4, sizeof(T));
      if (stored == tag) {
        m_readPos = pos + kStep;
        return v;
      }
    }
    return _getSlow<T>(tag);
  }
  // The failing cases, with their position rules; kept out of line so that the value
  // of the fast path stays in a register.
  template <typename T>
  __attribute__((noinline)) T _getSlow(int32_t tag) {
    T v;
    _read(tag, &v, int(sizeof(T)));
    return v;
  }

  // Strings: the length value, then the tagged bytes, in one step when they fit
  // (growth goes value by value, as the capacities have always grown).
  bool _putString(int32_t tag, const void* src, int16_t len, int32_t bytes) {
    const int32_t step = 10 + bytes;
    const int32_t used = m_used;
    if (m_capacity - used < step) return false;
    unsigned char* at = m_buffer + used;
    const int32_t lenTag = VT_SHORT;
    std::memcpy(at, &lenTag, 4);
    std::memcpy(at + 4, &len, 2);
    std::memcpy(at + 6, &tag, 4);
    _copyBytes(at + 10, static_cast<const unsigned char*>(src), size_t(bytes));
    m_used = used + step;
    return true;
  }

  // Short runs moved inline by two overlapping loads and stores, longer ones by memcpy:
  // most strings in packs are names and short texts, where a call costs more than the copy.
  static void _copyBytes(unsigned char* dst, const unsigned char* src, size_t n) {
    if (n > 16) {
      std::memcpy(dst, src, n);
    } else if (n >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, src, 8);
      std::memcpy(&tail, src + n - 8, 8);
      std::memcpy(dst, &head, 8);
      std::memcpy(dst + n - 8, &tail, 8);
    } else if (n >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, src, 4);
      std::memcpy(&tail, src + n - 4, 4);
      std::memcpy(dst, &head, 4);
      std::memcpy(dst + n - 4, &tail, 4);
    } else if (n > 0) {
      dst[0] = src[0];
      dst[n / 2] = src[n / 2];
      dst[n - 1] = src[n - 1];
    }
  }
  // The string's own short storage: copied whole by fixed-size moves, then cut to len.
  static constexpr int16_t kShortString = 15;
  static std::string _shortString(const char* src, int16_t len) {
    std::string s(src, size_t(kShortString));
    s.erase(s.begin() + len, s.end());
    return s;
  }
  void _writeStringSlow(const std::string& v);
  std::string _readStringSlow();

  unsigned char* m_buffer;
  int32_t m_readPos;
  int32_t m_used;
  int32_t m_capacity;
  // With m_used, the end of the bytes ever written since the buffer was made (reads
  // stop there): the larger of the two, so writes only move m_used.
  int32_t m_written;
  int32_t _end() const { return m_used > m_written ? m_used : m_written; }
};
