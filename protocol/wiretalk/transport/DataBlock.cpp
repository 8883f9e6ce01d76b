/*
 * Keeps bytes in a vector that grows on demand and is never shrunk, with length_ marking the part
 * in use.
 */
#include "wiretalk/transport/DataBlock.h"

#include <cstring>

namespace ac {

DataBlock::DataBlock(size_t maximum) : data_(kInitial), maximum_(maximum) {}

int DataBlock::Write(size_t position, const void* bytes, size_t n) {
  // A write may not leave a gap of unwritten bytes.
  if (position > length_) return -1;
  const size_t end = position + n;
  if (end > data_.size()) {
    if (end > maximum_) return -1;
    data_.resize(end);
  }
  if (n) std::memmove(data_.data() + position, bytes, n);
  length_ = end;
  return 0;
}

void DataBlock::Consume(size_t n) {
  if (n >= length_) {
    length_ = 0;
    return;
  }
  std::memmove(data_.data(), data_.data() + n, length_ - n);
  length_ -= n;
}

}  // namespace ac
