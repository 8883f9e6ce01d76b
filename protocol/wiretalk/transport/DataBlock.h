#pragma once
// A growable byte block with a hard maximum; used for the socket buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wiretalk/WiretalkApi.h"

namespace ac {

class WIRETALK_API DataBlock {
 public:
  static constexpr size_t kInitial = 1024;
  static constexpr size_t kMaximum = 0x100000;

  explicit DataBlock(size_t maximum = kMaximum);
  // Writes n bytes at position; the block then ends there. -1 past the maximum.
  int Write(size_t position, const void* bytes, size_t n);
  int Append(const void* bytes, size_t n) { return Write(length_, bytes, n); }
  // Drops the first n bytes, moving the rest to the front.
  void Consume(size_t n);
  void Clear() { length_ = 0; }

  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  size_t length() const { return length_; }
  size_t capacity() const { return data_.size(); }
  size_t maximum() const { return maximum_; }

 private:
  std::vector<uint8_t> data_;
  size_t length_ = 0;
  size_t maximum_;
};

}  // namespace ac
