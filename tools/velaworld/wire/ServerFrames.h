#pragma once
// The server side of the game protocol's frames: field writers, the frames the
// servers send (plain, sealed with a fixed or a session key, compressed) and the
// opening of the frames a client sends. Shared by the world and the test peers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wiretalk/codec/CipherKeys.h"

namespace worldwire {

using Bytes = std::vector<uint8_t>;

// Field writers, big-endian; a text is a 16-bit count and its bytes.
void PutU8(Bytes& b, uint8_t v);
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutText(Bytes& b, const std::string& text);

// A typed frame's plain form: length, type position, command, sequence, fields.
Bytes PlainTyped(uint16_t command, uint32_t sequence, const Bytes& fields, uint8_t tag = 0x54);
// The authentication form: length, zero, command, sequence, fields.
Bytes PlainAuth(uint16_t command, uint32_t sequence, const Bytes& fields);
// A plain typed frame sealed with a fixed key (chained body, type 0x58).
Bytes SealFixed(const Bytes& plain, const ac::CipherKey& key);
// Sealed with a session key (type 0x54) or compressed (type 0x43); empty on failure.
Bytes SealSession(const Bytes& plain, const ac::CipherKey& key);
Bytes SealCompressed(const Bytes& plain);
// Sealed with a session key and appended to `out`; false (nothing appended) on failure.
bool SealSessionInto(const Bytes& plain, const ac::CipherKey& key, Bytes& out);

// Opens a frame the client sent: the typed forms by their type byte (0x54
// with sessionKey, 0x43 by inflating); untyped and auth frames are plain.
bool OpenClientFrame(const Bytes& frame, const ac::CipherKey* sessionKey, Bytes& plain);

// Which layout a client frame has.
enum class RequestForm {
  kAuth,     // length, zero, command, sequence
  kUntyped,  // length, command, sequence
  kTyped,    // length, type, command, sequence
};

struct Request {
  uint16_t command = 0;
  uint32_t sequence = 0;
  Bytes fields;
};

// The log server's answer to an upload packet: length 6, the state it takes, 0.
Bytes LogReply(uint16_t state);

// Reads the head of an opened client frame; false when it is too short.
bool ParseRequest(const Bytes& plain, RequestForm form, Request& out);

// The length of the frame at the start of bytes (0 while fewer than 2 bytes).
inline size_t FrameLength(const uint8_t* bytes, size_t n) { return n < 2 ? 0 : (size_t(bytes[0]) << 8) | bytes[1]; }

}  // namespace worldwire
