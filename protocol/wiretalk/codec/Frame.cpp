#include "wiretalk/codec/Frame.h"

#include <zlib.h>

#include <cstring>

#include "wiretalk/codec/Cipher.h"

namespace ac {
namespace {

void PutLength(uint8_t* out, uint32_t length) {
  out[0] = uint8_t(length >> 8);
  out[1] = uint8_t(length);
}

}  // namespace

bool EncipherFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity, const CipherKey& key,
                   int mode) {
  if (!frame || !out || length < 4 || capacity < 4) return false;
  uint32_t words[4];
  KeyWords(key.bytes, words);
  uint32_t total;
  if (mode == kSessionMode) {
    uint32_t room = capacity - 3;
    if (!SessionEncipher(frame + 3, length - 3, out + 3, room, words, kSessionCycles)) return false;
    total = 3 + room;
    if (total > kMaxFrame) return false;
    out[2] = kSessionCipher;
  } else {
    const uint32_t n = ChainEncipher(frame + 3, length - 3, out + 3, capacity - 3, words);
    if (n == 0 || 3 + n > kMaxFrame) return false;
    total = 3 + n;
    out[2] = kFixedKeyCipher;
  }
  PutLength(out, total);
  capacity = total;
  return true;
}

bool DecipherFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity, const CipherKey& key,
                   int mode) {
  if (!frame || !out || length < 4 || capacity < 4) return false;
  uint32_t words[4];
  KeyWords(key.bytes, words);
  uint32_t plain;
  if (mode == kSessionMode) {
    plain = capacity - 3;
    if (!SessionDecipher(frame + 3, length - 3, out + 3, plain, words, kSessionCycles)) return false;
  } else {
    plain = ChainDecipher(frame + 3, length - 3, out + 3, capacity - 3, words);
    if (plain == 0) return false;
  }
  if (plain + 3 > kMaxFrame) return false;
  PutLength(out, plain + 3);
  capacity = plain + 3;
  return true;
}

struct FrameZlib::Streams {
  z_stream deflate{};
  z_stream inflate{};
  bool deflateReady = false;
  bool inflateReady = false;
};

FrameZlib::FrameZlib() : streams_(new Streams) {
  streams_->deflateReady = deflateInit(&streams_->deflate, Z_DEFAULT_COMPRESSION) == Z_OK;
  streams_->inflateReady = inflateInit(&streams_->inflate) == Z_OK;
}

FrameZlib::~FrameZlib() {
  if (streams_->deflateReady) deflateEnd(&streams_->deflate);
  if (streams_->inflateReady) inflateEnd(&streams_->inflate);
  delete streams_;
}

FrameZlib& FrameZlib::ThreadStreams() {
  thread_local FrameZlib streams;
  return streams;
}

bool FrameZlib::Compress(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity) {
  if (!frame || !out || length < 3 || capacity < 4 || !streams_->deflateReady) return false;
  z_stream& z = streams_->deflate;
  if (deflateReset(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(frame + 3);
  z.avail_in = length - 3;
  z.next_out = out + 3;
  z.avail_out = capacity - 3;
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;  // the bound was too small
  const uint32_t packed = uint32_t(z.total_out);
  if (packed + 3 > kMaxFrame) return false;
  PutLength(out, packed + 3);
  out[2] = kCompressed;
  capacity = packed + 3;
  return true;
}

bool FrameZlib::Decompress(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity) {
  if (!frame || !out || length < 4 || capacity < 4 || !streams_->inflateReady) return false;
  z_stream& z = streams_->inflate;
  if (inflateReset(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(frame + 3);
  z.avail_in = length - 3;
  z.next_out = out + 3;
  z.avail_out = capacity - 3;
  // The whole stream must end inside the bound; more output than that fails.
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) return false;
  const uint32_t plain = uint32_t(z.total_out);
  if (plain + 3 > kMaxFrame) return false;
  PutLength(out, plain + 3);
  capacity = plain + 3;
  return true;
}

bool CompressFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity) {
  return FrameZlib::ThreadStreams().Compress(frame, length, out, capacity);
}

bool DecompressFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity) {
  return FrameZlib::ThreadStreams().Decompress(frame, length, out, capacity);
}

bool BeginTypedFrame(BinaryWriteStream& w, uint8_t tag, uint16_t command, uint32_t sequence) {
  return w.WriteU8(tag) && w.WriteU16(command) && w.WriteU32(sequence);
}

bool BeginAuthFrame(BinaryWriteStream& w, uint16_t command, uint32_t sequence) {
  return w.WriteU16(0) && w.WriteU16(command) && w.WriteU32(sequence);
}

bool BeginUntypedFrame(BinaryWriteStream& w, uint16_t command, uint32_t sequence) {
  return w.WriteU16(command) && w.WriteU32(sequence);
}

FrameType SendForm(uint32_t builtLength) { return builtLength < kCompressThreshold ? kSessionCipher : kCompressed; }

bool OpenFrame(FrameSource source, const uint8_t* frame, uint32_t length, const CipherKey* sessionKey, uint8_t* out,
               uint32_t& capacity, FrameZlib* zlib) {
  if (!frame || !out || length < 3) return false;
  const uint32_t field = (uint32_t(frame[0]) << 8) | frame[1];
  if (field != length) return false;
  if (source == FrameSource::kAuth) {
    if (capacity < length) return false;
    std::memcpy(out, frame, length);
    capacity = length;
    return true;
  }
  if (source == FrameSource::kChannelList || !sessionKey) {
    const CipherKey fixed = source == FrameSource::kRoom ? RoomFixedKey() : LobbyFixedKey();
    if (!DecipherFrame(frame, length, out, capacity, fixed, kChainMode)) return false;
    out[2] = frame[2];
    return true;
  }
  bool ok;
  if (frame[2] == kSessionCipher)
    ok = DecipherFrame(frame, length, out, capacity, *sessionKey, kSessionMode);
  else if (frame[2] == kCompressed)
    ok = (zlib ? *zlib : FrameZlib::ThreadStreams()).Decompress(frame, length, out, capacity);
  else
    return false;
  if (ok) out[2] = frame[2];
  return ok;
}

bool ReadFrameHeader(FrameSource source, BinaryReadStream& r, FrameHeader& header) {
  if (source == FrameSource::kAuth) {
    uint16_t zero;
    if (!r.ReadU16(zero)) return false;
    header.type = uint8_t(zero);
  } else if (!r.ReadU8(header.type)) {
    return false;
  }
  return r.ReadU16(header.command) && r.ReadU32(header.sequence);
}

}  // namespace ac
