#pragma once
// A growable buffer of tagged values, written in order and read back in the same order.
// Layout: each value is a 4-byte little-endian tag followed by its payload.
#include <cstdint>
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

  void writeBool(const bool& v);
  void writeShort(const short& v);
  void writeInt(const int& v);
  void writeLong(const long& v);            // stored as 4 bytes
  void writeDWord(const unsigned long& v);  // stored as 4 bytes
  void writeFloat(const float& v);
  void writeDouble(const double& v);
  void writeString(const std::string& v);
  void writeWString(const std::wstring& v);  // stored as UTF-16 code units
  void writePointer(const void* v);          // tag 9, 8 bytes

  bool readBool();
  short readShort();
  int readInt();
  long readLong();
  unsigned long readDWord();
  float readFloat();
  double readDouble();
  std::string readString();
  std::wstring readWString();
  void* readPointer();

  // Rewinds reading and writing to the start; the buffer, its bytes and its capacity
  // stay, so what was written before can be read again.
  void reset();

  const unsigned char* data() const { return m_buffer; }
  int size() const { return m_used; }
  int capacity() const { return m_capacity; }
  int readPosition() const { return m_readPos; }

 private:
  void _write(int tag, const void* src, int count);
  void _read(int tag, void* dst, int count);

  unsigned char* m_buffer;
  int32_t m_readPos;
  int32_t m_used;
  int32_t m_capacity;
  int32_t m_written;  // end of the bytes ever written since the buffer was made; reads stop there
};
