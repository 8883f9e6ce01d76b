#pragma once
// What the world takes from a connection: complete frames cut from the received bytes
// within the frame-size limit, and the request each frame holds for its kind of link.
#include <cstddef>
#include <cstdint>
#include <string>

#include "velaworld/wire/ServerFrames.h"
#include "wiretalk/codec/CipherKeys.h"

namespace velaworld {

using worldwire::Bytes;
using worldwire::Request;

enum class Link { kAuth, kChannel, kLobby, kRoom, kWeb, kLog };
const char* linkName(Link link);

enum class Cut {
  kFrame,     // a frame was taken
  kMore,      // the next frame is not complete yet
  kTooShort,  // a length field below 3
  kTooLarge,  // a length above the limit
};

// Takes the next frame from the front of `in` (removed from it) into `frame`.
Cut cutFrame(Bytes& in, size_t maxFrame, Bytes& frame);

// The request of one client frame. Before its session key a lobby or room link takes
// only the plain login frame; after it only session-key and compressed frames.
// Sets `why` when the frame does not decode.
bool decodeRequest(Link link, const ac::CipherKey* sessionKey, const Bytes& frame, Request& out, std::string& why);

// Reads a request's fields in order; a read past the end fails and reads nothing.
class FieldReader {
 public:
  explicit FieldReader(const Bytes& fields) : m_b(fields) {}
  bool u8(uint8_t& v);
  bool u16(uint16_t& v);
  bool u32(uint32_t& v);
  // A 16-bit count and that many bytes.
  bool text(std::string& v);

 private:
  const Bytes& m_b;
  size_t m_at = 0;
};

// The head of a web request: its method, target and where its body is.
struct HttpHead {
  std::string method;
  std::string target;
  size_t bodyAt = 0;
  size_t bodyLength = 0;
};

enum class HttpCut {
  kReady,         // head and body complete
  kMore,          // not complete yet
  kNoLine,        // no request line
  kHeadTooLarge,  // a head over maxHead
  kBadLength,     // a content length that is no number
  kBodyTooLarge,  // a content length over maxBody
};

// A decimal text of digits only (at most 18); false for anything else.
bool decimalText(const std::string& text, int64_t& out);

// Reads the head of the web request at the start of `text`.
HttpCut cutHttpRequest(const std::string& text, size_t maxHead, size_t maxBody, HttpHead& out);

// A packet of the log uploader: an announce (state 0) and a finish (2) carry the
// archive's name, a data packet (1) also a chunk at its offset.
struct LogPacket {
  uint16_t state = 0;
  std::string name;
  uint32_t offset = 0;
  std::string chunk;
};
// False (with `why`) for another layout, a state above 2 or a chunk over 1024 bytes.
bool decodeLogPacket(const Bytes& frame, LogPacket& out, std::string& why);

// Whether a request's sequence number repeats or goes back: numbers from the client's
// counter (2 and up) only grow on a link, up to the counter's wrap.
bool sequenceReplayed(uint32_t last, uint32_t sequence);

}  // namespace velaworld
