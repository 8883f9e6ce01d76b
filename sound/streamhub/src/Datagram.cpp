/*
 * Turns datagrams into bytes and back. A 16-byte head holds the magic, the kind, three padding
 * bytes, the room and the member; a fixed body set by the kind follows, then the data of audio or
 * video. Numbers are little-endian on every host. encode trusts its caller, while decode checks
 * lengths and ranges before it hands anything out.
 */
#include "Datagram.h"

#include <cstring>

namespace streamhub {
namespace {

constexpr uint8_t kMagic[4] = {'V', 'S', 'H', '1'};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Body bytes before the data of each kind.
size_t fixedBody(Kind kind) {
  switch (kind) {
    case Kind::Join:
    case Kind::Joined:
    case Kind::Leave: return 0;
    case Kind::KeepAlive:
    case Kind::Pong:
    case Kind::Subscribe:
    case Kind::Unsubscribe:
    case Kind::Status: return 4;
    // The sequence number, then the audio header. Video's 12 bytes are frame number, offset and
    // total.
    case Kind::Audio: return 4 + kAudioHeaderBytes;
    case Kind::Video: return 12;
  }
  return 0;
}

bool knownKind(uint8_t k) { return k >= uint8_t(Kind::Join) && k <= uint8_t(Kind::Status); }

}  // namespace

// For audio, header must point to kAudioHeaderBytes bytes; nothing is checked here.
std::vector<uint8_t> encode(const Datagram& d) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.reserve(kHeadBytes + fixedBody(d.kind) + d.dataSize);
  out.push_back(static_cast<uint8_t>(d.kind));
  out.insert(out.end(), 3, 0);
  put32(out, static_cast<uint32_t>(d.room));
  put32(out, static_cast<uint32_t>(d.member));
  if (fixedBody(d.kind) > 0) put32(out, d.value);
  if (d.kind == Kind::Audio) out.insert(out.end(), d.header, d.header + kAudioHeaderBytes);
  if (d.kind == Kind::Video) {
    put32(out, d.offset);
    put32(out, d.total);
  }
  if (d.kind == Kind::Audio || d.kind == Kind::Video) out.insert(out.end(), d.data, d.data + d.dataSize);
  return out;
}

// On success header and data point into bytes, which must outlive out. On failure out is left
// untouched.
bool decode(const uint8_t* bytes, size_t size, Datagram& out) {
  if (!bytes || size < kHeadBytes || std::memcmp(bytes, kMagic, 4) != 0 || !knownKind(bytes[4])) return false;
  Datagram d;
  d.kind = static_cast<Kind>(bytes[4]);
  d.room = static_cast<int32_t>(get32(bytes + 8));
  d.member = static_cast<int32_t>(get32(bytes + 12));
  if (d.member <= 0) return false;
  const size_t body = fixedBody(d.kind);
  if (size < kHeadBytes + body) return false;
  const uint8_t* p = bytes + kHeadBytes;
  if (body > 0) d.value = get32(p);
  const size_t rest = size - kHeadBytes - body;
  switch (d.kind) {
    case Kind::Audio:
      if (rest == 0 || rest > kMaxAudioBytes) return false;
      d.header = p + 4;
      d.data = p + body;
      d.dataSize = rest;
      break;
    case Kind::Video:
      d.offset = get32(p + 4);
      d.total = get32(p + 8);
      // Testing offset < total first keeps total - offset from wrapping: with total 76032 and
      // offset 40000, at most 36032 bytes fit.
      if (rest == 0 || rest > kVideoFragmentBytes || d.total == 0 || d.total > kMaxVideoFrameBytes ||
          d.offset >= d.total || rest > d.total - d.offset)
        return false;
      d.data = p + body;
      d.dataSize = rest;
      break;
    default:
      if (rest != 0) return false;
  }
  out = d;
  return true;
}

}  // namespace streamhub
