#pragma once
// Flat little-endian parameter blocks: a write cursor for posters, a read
// cursor for steps. A counted text is a uint32 length that counts its
// terminating zero, then the bytes; a counted array an int32 count, then
// the elements.
#include <cstddef>
#include <cstdint>
#include <string>

#include "roomlink/frame/Uncopyable.h"

namespace oldcode {

class CBuf : private ac::CUncopyable {
 public:
  // Over an existing block of unknown size (capacity 0).
  explicit CBuf(void* block = nullptr);
  // Does not free the block.
  virtual ~CBuf() = default;

  // Copies size * count bytes from src (when given) and advances the cursor.
  virtual void write(const void* src, int32_t size, int32_t count);
  // Copies size * count bytes to dst (when given) and advances the cursor.
  virtual void read(void* dst, int32_t size, int32_t count);

  uint8_t* start() const { return m_start; }
  uint8_t* cursor() const { return m_cursor; }
  int32_t capacity() const { return m_capacity; }
  // Bytes from the start to the cursor.
  int32_t used() const { return m_start ? static_cast<int32_t>(m_cursor - m_start) : 0; }

 protected:
  uint8_t* m_start;
  uint8_t* m_cursor;
  int32_t m_capacity;
};

}  // namespace oldcode

namespace ac {

class CParamManage : public oldcode::CBuf {
 public:
  // A zero-filled block of `length` bytes, handed on with a post (not owned).
  explicit CParamManage(int32_t length);
  // Over a received block (capacity 0, not owned).
  explicit CParamManage(void* block);
  ~CParamManage() override;

  // count >= 0: the count as int32, then size * count bytes; count < 0: size bytes.
  // Without a source the bytes stay as they are and only the cursor moves.
  void push(const void* src, int32_t size, int32_t count);
  // Writes a counted text: its length with the terminator, then the bytes and 0.
  void pushText(const char* text);
  // With `count`: reads an int32 count and points `elems` at the elements inside the
  // block; without: points `elems` at one element. Nothing without `elems`.
  static void takeArray(CParamManage& block, const void** elems, int32_t* count, int32_t elemSize);

  // The dispatcher frees posted blocks with this.
  static void freeBlock(void* block);
  // Bytes needed for a counted text.
  static int32_t textSize(const char* text);

  void setOwned(bool owned) { m_owned = owned; }

 private:
  bool m_owned;
};

// Read cursor over a step's parameters or a network result. A read past the
// end yields zeros and leaves the cursor at the end.
class CStepParams {
 public:
  CStepParams(const void* bytes, int32_t length);

  const uint8_t* data() const { return m_start; }
  int32_t length() const { return m_length; }
  int32_t position() const { return static_cast<int32_t>(m_pos - m_start); }
  int32_t remaining() const { return static_cast<int32_t>(m_length - position()); }
  void rewind() { m_pos = m_start; }

  int32_t readInt32();
  uint32_t readUInt32() { return static_cast<uint32_t>(readInt32()); }
  int16_t readInt16();
  uint8_t readByte();
  // Copies n bytes; what lies past the end is zero.
  void readBytes(void* dst, int32_t n);
  // A counted text inside the bytes; "" when it is missing or not terminated.
  const char* readText(uint32_t* length = nullptr);
  // A counted array inside the bytes; null with count 0 when it does not fit.
  const uint8_t* readArray(int32_t& count, int32_t elemSize);
  // The next n bytes inside the bytes, or null when fewer remain.
  const uint8_t* take(int32_t n);

 private:
  const uint8_t* m_start;
  const uint8_t* m_pos;
  int32_t m_length;
};

}  // namespace ac
