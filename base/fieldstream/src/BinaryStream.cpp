/*
 * Reads and writes big-endian fields in frames that lie in the caller's buffers, which must
 * outlive the streams because they hold plain pointers. Reads check the bytes left and writes
 * check the room before the cursor moves, so a failed call leaves the cursor where it was. Finish
 * stores the frame's length at the front and belongs after the last write.
 */
#include "fieldstream/BinaryStream.h"

#include <algorithm>
#include <cstring>

namespace ac {

ReadStream::~ReadStream() = default;
ReadStreamImpl::~ReadStreamImpl() = default;
WriteStream::~WriteStream() = default;
WriteStreamImpl::~WriteStreamImpl() = default;

// A null frame counts as size 0. Clamping the skip to the size puts the cursor of a 1-byte frame
// at its end, so Remaining gives 0 and does not wrap.
BinaryReadStream::BinaryReadStream(const void* frame, uint32_t size)
    : data_(static_cast<const uint8_t*>(frame)), size_(frame ? size : 0), cursor_(data_) {
  // A frame shorter than its length field has nothing to read.
  cursor_ = data_ + std::min<uint32_t>(2, size_);
}

BinaryReadStream::~BinaryReadStream() = default;

uint32_t BinaryReadStream::Remaining() const { return static_cast<uint32_t>((data_ + size_) - cursor_); }

bool BinaryReadStream::Take(uint32_t width, const uint8_t*& at) {
  if (width > Remaining()) return false;
  at = cursor_;
  cursor_ += width;
  return true;
}

bool BinaryReadStream::ReadU8(uint8_t& value) {
  const uint8_t* p;
  if (!Take(1, p)) return false;
  value = p[0];
  return true;
}

bool BinaryReadStream::ReadU16(uint16_t& value) {
  const uint8_t* p;
  if (!Take(2, p)) return false;
  value = static_cast<uint16_t>((p[0] << 8) | p[1]);
  return true;
}

bool BinaryReadStream::ReadU32(uint32_t& value) {
  const uint8_t* p;
  if (!Take(4, p)) return false;
  // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would reach
  // the sign bit.
  value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  return true;
}

bool BinaryReadStream::ReadBlob(void* dest, uint32_t capacity, uint32_t& length) {
  if (Remaining() < 2) return false;
  const uint32_t n = (uint32_t(cursor_[0]) << 8) | cursor_[1];
  // The count is only peeked at, so a cut-off field leaves the cursor on it. The check above keeps
  // the subtraction from wrapping.
  if (n > Remaining() - 2) return false;
  const uint32_t copied = dest ? std::min(n, capacity) : 0;
  if (copied) std::memcpy(dest, cursor_ + 2, copied);
  // The caller gets the bytes copied, not the field's size: a 10-byte field with capacity 4 gives
  // 4, and the cursor still moves 12.
  length = copied;
  cursor_ += 2 + n;
  return true;
}

bool BinaryReadStream::ReadString(std::string& text, uint32_t& length) {
  if (Remaining() < 2) return false;
  const uint32_t n = (uint32_t(cursor_[0]) << 8) | cursor_[1];
  if (n > Remaining() - 2) return false;
  text.assign(reinterpret_cast<const char*>(cursor_ + 2), n);
  length = n;
  cursor_ += 2 + n;
  return true;
}

bool BinaryReadStream::ReadString(std::string& text) {
  uint32_t n;
  return ReadString(text, n);
}

uint32_t BinaryReadStream::CopyAll(void* dest, uint32_t capacity) const {
  // Copies from the frame's start, length field included, wherever the cursor is.
  const uint32_t n = std::min(size_, capacity);
  if (n && dest) std::memcpy(dest, data_, n);
  return dest ? n : 0;
}

BinaryWriteStream::BinaryWriteStream(void* buffer, int32_t capacity)
    : buffer_(static_cast<uint8_t*>(buffer)), capacity_(buffer && capacity > 0 ? capacity : 0), cursor_(buffer_) {
  if (capacity_ >= 2) cursor_ = buffer_ + 2;
}

BinaryWriteStream::~BinaryWriteStream() = default;

bool BinaryWriteStream::Room(uint32_t width) const {
  // The 64-bit sum cannot wrap for a large width.
  const int64_t used = cursor_ - buffer_;
  return used + int64_t(width) <= int64_t(capacity_);
}

bool BinaryWriteStream::WriteU8(uint8_t value) {
  if (!Room(1)) return false;
  *cursor_++ = value;
  return true;
}

bool BinaryWriteStream::WriteU16(uint16_t value) {
  if (!Room(2)) return false;
  cursor_[0] = uint8_t(value >> 8);
  cursor_[1] = uint8_t(value);
  cursor_ += 2;
  return true;
}

bool BinaryWriteStream::WriteU32(uint32_t value) {
  if (!Room(4)) return false;
  cursor_[0] = uint8_t(value >> 24);
  cursor_[1] = uint8_t(value >> 16);
  cursor_[2] = uint8_t(value >> 8);
  cursor_[3] = uint8_t(value);
  cursor_ += 4;
  return true;
}

bool BinaryWriteStream::WriteString(const void* bytes, uint32_t n) {
  // Checking n against the 16-bit count first also keeps 2 + n from wrapping. Null bytes are
  // accepted for an empty text.
  if (n > 0xFFFF || (n && !bytes) || !Room(2 + n)) return false;
  cursor_[0] = uint8_t(n >> 8);
  cursor_[1] = uint8_t(n);
  if (n) std::memcpy(cursor_ + 2, bytes, n);
  cursor_ += 2 + n;
  return true;
}

bool BinaryWriteStream::WriteString(const std::string& text) {
  return WriteString(text.data(), static_cast<uint32_t>(text.size()));
}

void BinaryWriteStream::Reset() { cursor_ = capacity_ >= 2 ? buffer_ + 2 : buffer_; }

uint32_t BinaryWriteStream::Finish() {
  // The length includes its own two bytes: a frame with one WriteU8 stores 00 03. Just the low 16
  // bits are stored, and IsValid tells whether the length fits.
  const uint32_t length = Length();
  if (capacity_ >= 2) {
    buffer_[0] = uint8_t(length >> 8);
    buffer_[1] = uint8_t(length);
  }
  return length;
}

bool BinaryWriteStream::IsValid() const {
  const uint32_t length = Length();
  return length >= 3 && length <= 65535;
}

}  // namespace ac
