/*
 * Builds and opens the game's binary frames. The Plain functions put a head before the fields and
 * a length before both; the Seal functions turn that plain form into what goes over the wire. In
 * the other direction OpenClientFrame undoes the sealing and ParseRequest splits the result into
 * command, sequence and fields. Sealing goes through one work buffer a thread, whose content is
 * copied out before the function returns.
 */
#include "velaworld/wire/ServerFrames.h"

#include "wiretalk/codec/Frame.h"
#include "wiretalk/codec/FrameType.h"

namespace worldwire {

void PutU8(Bytes& b, uint8_t v) { b.push_back(v); }
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void PutU32(Bytes& b, uint32_t v) {
  PutU16(b, uint16_t(v >> 16));
  PutU16(b, uint16_t(v));
}
void PutText(Bytes& b, const std::string& text) {
  // A longer text is cut to 65535 bytes, so the count and the bytes that follow agree. The cut is
  // by bytes and may fall inside a multi-byte character.
  const size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
  PutU16(b, uint16_t(n));
  b.insert(b.end(), text.begin(), text.begin() + static_cast<long>(n));
}

namespace {

Bytes withLength(const Bytes& body) {
  Bytes out;
  // The length counts its own two bytes: a typed frame without fields has a body of 1 + 2 + 4 = 7
  // bytes and a length of 9.
  PutU16(out, uint16_t(body.size() + 2));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A frame's room once a thread, not a zero-filled 64 KiB buffer a frame.
uint8_t* workBuffer() {
  // The next sealing on the same thread overwrites this buffer, so a caller must not keep the
  // pointer.
  thread_local Bytes work(ac::kMaxFrame);
  return work.data();
}

Bytes seal(const Bytes& plain, const ac::CipherKey* key, int mode) {
  uint8_t* work = workBuffer();
  // Goes in as the room in the buffer and comes back as the size of the finished frame.
  uint32_t cap = ac::kMaxFrame;
  const bool ok = key ? ac::EncipherFrame(plain.data(), uint32_t(plain.size()), work, cap, *key, mode)
                      : ac::CompressFrame(plain.data(), uint32_t(plain.size()), work, cap);
  if (!ok) return {};
  return Bytes(work, work + cap);
}

uint32_t u32At(const Bytes& f, size_t at) {
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

}  // namespace

Bytes PlainTyped(uint16_t command, uint32_t sequence, const Bytes& fields, uint8_t tag) {
  Bytes body;
  PutU8(body, tag);
  PutU16(body, command);
  PutU32(body, sequence);
  body.insert(body.end(), fields.begin(), fields.end());
  return withLength(body);
}

Bytes PlainAuth(uint16_t command, uint32_t sequence, const Bytes& fields) {
  Bytes body;
  // Two zero bytes stand where a typed frame has its one tag byte, which puts the command at
  // offset 4 instead of 3.
  PutU16(body, 0);
  PutU16(body, command);
  PutU32(body, sequence);
  body.insert(body.end(), fields.begin(), fields.end());
  return withLength(body);
}

Bytes SealFixed(const Bytes& plain, const ac::CipherKey& key) { return seal(plain, &key, ac::kChainMode); }
Bytes SealSession(const Bytes& plain, const ac::CipherKey& key) { return seal(plain, &key, ac::kSessionMode); }
// Without a key seal() compresses, and the mode is not used.
Bytes SealCompressed(const Bytes& plain) { return seal(plain, nullptr, 0); }

bool SealSessionInto(const Bytes& plain, const ac::CipherKey& key, Bytes& out) {
  uint8_t* work = workBuffer();
  uint32_t cap = ac::kMaxFrame;
  if (!ac::EncipherFrame(plain.data(), uint32_t(plain.size()), work, cap, key, ac::kSessionMode)) return false;
  out.insert(out.end(), work, work + cap);
  return true;
}

bool OpenClientFrame(const Bytes& frame, const ac::CipherKey* sessionKey, Bytes& plain) {
  if (frame.size() < 3) return false;
  // Opened to the largest size first, as the codec writes straight into it; the resize below cuts
  // it to the real length.
  plain.assign(ac::kMaxFrame, 0);
  uint32_t cap = ac::kMaxFrame;
  bool ok;
  if (frame[2] == ac::kSessionCipher && sessionKey)
    ok = ac::DecipherFrame(frame.data(), uint32_t(frame.size()), plain.data(), cap, *sessionKey, ac::kSessionMode);
  else if (frame[2] == ac::kCompressed)
    ok = ac::DecompressFrame(frame.data(), uint32_t(frame.size()), plain.data(), cap);
  else {
    plain = frame;
    return true;
  }
  if (!ok) return false;
  // Puts the type byte back, so the opened frame has the typed layout that ParseRequest skips
  // over.
  plain[2] = frame[2];
  plain.resize(cap);
  return true;
}

bool ParseRequest(const Bytes& plain, RequestForm form, Request& out) {
  // The offset of the command: after the length (2), after length and type (3), or after length
  // and zero (4). Command and sequence take 6 bytes more, so a typed frame needs at least 9. This
  // check also covers the unchecked reads of u32At.
  const size_t at = form == RequestForm::kUntyped ? 2 : form == RequestForm::kTyped ? 3 : 4;
  if (plain.size() < at + 6) return false;
  out.command = static_cast<uint16_t>((plain[at] << 8) | plain[at + 1]);
  out.sequence = u32At(plain, at + 2);
  out.fields.assign(plain.begin() + static_cast<long>(at + 6), plain.end());
  return true;
}

Bytes LogReply(uint16_t state) {
  Bytes b;
  PutU16(b, 6);
  PutU16(b, state);
  PutU16(b, 0);
  return b;
}

}  // namespace worldwire
