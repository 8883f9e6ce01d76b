#pragma once
// Chunk sizes for feeding one byte stream in pieces, drawn from a seed byte.
#include <cstddef>
#include <cstdint>

namespace ac::fuzz {

class Chunks {
 public:
  explicit Chunks(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  // 1 to 64 bytes, now and then a large piece.
  size_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    const uint32_t v = state_ >> 16;
    return (v & 7) == 0 ? 1 + (v % 4096) : 1 + (v % 64);
  }

 private:
  uint32_t state_;
};

}  // namespace ac::fuzz
