#pragma once
// Field streams over caller-owned frame buffers. Integers are big-endian;
// texts and blobs are a 16-bit byte count followed by the bytes.
#include <cstdint>
#include <string>

// The classes stay visible from the shared libraries that carry them (the protocol client
// exports them under its own name).
#define FIELDSTREAM_API __attribute__((visibility("default")))

namespace ac {

class FIELDSTREAM_API ReadStream {
 public:
  virtual ~ReadStream();
  virtual uint32_t Size() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool ReadU8(uint8_t& value) = 0;
  virtual bool ReadU16(uint16_t& value) = 0;
  virtual bool ReadU32(uint32_t& value) = 0;
  virtual bool ReadBlob(void* dest, uint32_t capacity, uint32_t& length) = 0;
  virtual uint32_t CopyAll(void* dest, uint32_t capacity) const = 0;
  virtual bool AtEnd() const = 0;
};

class FIELDSTREAM_API ReadStreamImpl : public ReadStream {
 public:
  ~ReadStreamImpl() override;
};

// Reads a received frame; reading starts after its 2-byte length field.
class FIELDSTREAM_API BinaryReadStream : public ReadStreamImpl {
 public:
  BinaryReadStream(const void* frame, uint32_t size);
  ~BinaryReadStream() override;

  uint32_t Size() const override { return size_; }
  bool IsEmpty() const override { return size_ <= 2; }
  bool ReadU8(uint8_t& value) override;
  bool ReadU16(uint16_t& value) override;
  bool ReadU32(uint32_t& value) override;
  // Copies at most capacity bytes of the field, skips the whole field.
  bool ReadBlob(void* dest, uint32_t capacity, uint32_t& length) override;
  uint32_t CopyAll(void* dest, uint32_t capacity) const override;
  bool AtEnd() const override { return cursor_ == data_ + size_; }
  virtual const uint8_t* Data() const { return data_; }
  virtual bool ReadString(std::string& text, uint32_t& length);

  bool ReadString(std::string& text);
  // Bytes left after the cursor.
  uint32_t Remaining() const;

 private:
  bool Take(uint32_t width, const uint8_t*& at);

  const uint8_t* data_;
  uint32_t size_;
  const uint8_t* cursor_;
};

class FIELDSTREAM_API WriteStream {
 public:
  virtual ~WriteStream();
  virtual bool WriteU8(uint8_t value) = 0;
  virtual bool WriteU16(uint16_t value) = 0;
  virtual bool WriteU32(uint32_t value) = 0;
  virtual bool WriteString(const void* bytes, uint32_t n) = 0;
  virtual void Reset() = 0;
  virtual uint32_t Finish() = 0;
  virtual uint8_t* Position() const = 0;
};

class FIELDSTREAM_API WriteStreamImpl : public WriteStream {
 public:
  ~WriteStreamImpl() override;
};

// Builds an outgoing frame; the 2-byte length field is reserved and filled by Finish.
class FIELDSTREAM_API BinaryWriteStream : public WriteStreamImpl {
 public:
  BinaryWriteStream(void* buffer, int32_t capacity);
  ~BinaryWriteStream() override;

  bool WriteU8(uint8_t value) override;
  bool WriteU16(uint16_t value) override;
  bool WriteU32(uint32_t value) override;
  bool WriteString(const void* bytes, uint32_t n) override;
  void Reset() override;
  uint32_t Finish() override;
  uint8_t* Position() const override { return cursor_; }
  virtual uint8_t* Data() const { return buffer_; }
  virtual uint32_t Length() const { return static_cast<uint32_t>(cursor_ - buffer_); }
  virtual bool IsValid() const;

  bool WriteString(const std::string& text);

 private:
  bool Room(uint32_t width) const;

  uint8_t* buffer_;
  int32_t capacity_;
  uint8_t* cursor_;
};

}  // namespace ac
