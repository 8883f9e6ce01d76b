#pragma once
// Builds reply bodies field by field with BinaryWriteStream, for tests.
#include <cstdint>
#include <string>
#include <vector>

#include "wiretalk/stream/BinaryStream.h"

namespace ac::testing {

class FrameBuilder {
public:
    FrameBuilder() : buffer_(65535), out_(buffer_.data(), static_cast<int32_t>(buffer_.size())) {}
    FrameBuilder(const FrameBuilder& other) : FrameBuilder() { append(other.body()); }
    FrameBuilder& operator=(const FrameBuilder&) = delete;

    FrameBuilder& u8(uint32_t v) { ok_ &= out_.WriteU8(static_cast<uint8_t>(v)); return *this; }
    FrameBuilder& u16(uint32_t v) { ok_ &= out_.WriteU16(static_cast<uint16_t>(v)); return *this; }
    FrameBuilder& u32(int64_t v) { ok_ &= out_.WriteU32(static_cast<uint32_t>(v)); return *this; }
    FrameBuilder& str(const std::string& s) { ok_ &= out_.WriteString(s.data(), static_cast<uint32_t>(s.size())); return *this; }
    // A blob whose content is a field sequence: the content's first two bytes are skipped by its reader.
    FrameBuilder& blob(const FrameBuilder& inner) {
        std::string content(2, '\0');
        content += inner.body();
        return str(content);
    }
    FrameBuilder& raw(const std::string& bytes) { return append(bytes); }

    bool ok() const { return ok_; }
    // Body bytes after the length field.
    std::string body() const {
        return std::string(reinterpret_cast<const char*>(buffer_.data()) + 2, out_.Length() - 2);
    }
    // The frame: length field then body, as the decoders' readers expect.
    std::vector<uint8_t> frame() {
        out_.Finish();
        return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + out_.Length());
    }

private:
    FrameBuilder& append(const std::string& bytes) {
        for (unsigned char c : bytes) ok_ &= out_.WriteU8(c);
        return *this;
    }

    std::vector<uint8_t> buffer_;
    BinaryWriteStream out_;
    bool ok_ = true;
};

}  // namespace ac::testing
