#pragma once
// Builds reply bodies field by field, for tests. The frame grows to its size
// (at most 65535 bytes, like a frame buffer); a field that would pass that
// bound is left out and makes ok() false, as a refused stream write does.
#include <cstdint>
#include <string>
#include <vector>

#include "wiretalk/stream/BinaryStream.h"

namespace ac::testing {

class FrameBuilder {
 public:
  static constexpr size_t kMaxFrame = 65535;

  FrameBuilder() : bytes_(2, 0) {}

  FrameBuilder& u8(uint32_t v) { return put(v, 1); }
  FrameBuilder& u16(uint32_t v) { return put(v, 2); }
  FrameBuilder& u32(int64_t v) { return put(static_cast<uint32_t>(v), 4); }
  FrameBuilder& str(const std::string& s) {
    if (s.size() > 0xFFFF || !fits(2 + s.size())) return refuse();
    put(static_cast<uint32_t>(s.size()), 2);
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // A blob whose content is a field sequence: the content's first two bytes are skipped by its reader.
  FrameBuilder& blob(const FrameBuilder& inner) {
    std::string content(2, '\0');
    content += inner.body();
    return str(content);
  }
  FrameBuilder& raw(const std::string& bytes) {
    for (unsigned char c : bytes) u8(c);
    return *this;
  }

  bool ok() const { return ok_; }
  // Body bytes after the length field.
  std::string body() const { return std::string(bytes_.begin() + 2, bytes_.end()); }
  // The frame: length field then body, as the decoders' readers expect.
  std::vector<uint8_t> frame() {
    bytes_[0] = static_cast<uint8_t>(bytes_.size() >> 8);
    bytes_[1] = static_cast<uint8_t>(bytes_.size());
    return bytes_;
  }

 private:
  bool fits(size_t n) const { return bytes_.size() + n <= kMaxFrame; }
  FrameBuilder& refuse() {
    ok_ = false;
    return *this;
  }
  FrameBuilder& put(uint32_t v, int width) {
    if (!fits(size_t(width))) return refuse();
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }

  std::vector<uint8_t> bytes_;
  bool ok_ = true;
};

}  // namespace ac::testing
