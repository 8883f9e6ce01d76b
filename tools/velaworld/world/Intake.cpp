/*
 * Parses what arrives on the world's links in two stages: a cut function tells whether the buffer
 * holds a complete unit, and a decode function then checks and opens it. cutFrame removes the
 * frame it takes, while cutHttpRequest leaves its text alone and reports where the body lies.
 * decodeRequest chooses plain or enciphered handling by link and session key, and FieldReader
 * walks the big-endian fields in order. Only a reader's position is kept between calls, so callers
 * hold the buffers, the keys and the last sequence number.
 */
#include "velaworld/world/Intake.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "wiretalk/codec/FrameType.h"

namespace velaworld {

const char* linkName(Link link) {
  switch (link) {
    case Link::kAuth: return "auth";
    case Link::kChannel: return "channel list";
    case Link::kLobby: return "lobby";
    case Link::kRoom: return "room";
    case Link::kWeb: return "web";
    case Link::kLog: return "log";
  }
  return "?";
}

// Leaves `in` untouched unless it returns kFrame. The length counts its own two bytes: with 7
// bytes held and a length of 5, five move to `frame` and two stay for the next call.
Cut cutFrame(Bytes& in, size_t maxFrame, Bytes& frame) {
  if (in.size() < 2) return Cut::kMore;
  const size_t length = worldwire::FrameLength(in.data(), in.size());
  // Both limits are tested before completeness, so a bad length is reported at once instead of
  // waiting for bytes that may not come.
  if (length < 3) return Cut::kTooShort;
  if (length > maxFrame) return Cut::kTooLarge;
  if (in.size() < length) return Cut::kMore;
  frame.assign(in.begin(), in.begin() + static_cast<long>(length));
  in.erase(in.begin(), in.begin() + static_cast<long>(length));
  return Cut::kFrame;
}

bool decodeRequest(Link link, const ac::CipherKey* sessionKey, const Bytes& frame, Request& out, std::string& why) {
  if (frame.size() < 3 || worldwire::FrameLength(frame.data(), frame.size()) != frame.size()) {
    why = "length field disagrees";
    return false;
  }
  worldwire::RequestForm form = worldwire::RequestForm::kUntyped;
  Bytes plain;
  if (link == Link::kAuth) {
    form = worldwire::RequestForm::kAuth;
    plain = frame;
  } else if ((link == Link::kLobby || link == Link::kRoom) && sessionKey) {
    // The type byte follows the two length bytes; the size check at the top makes this index
    // valid.
    if (frame[2] != ac::kSessionCipher && frame[2] != ac::kCompressed) {
      why = "frame type not allowed after the session key";
      return false;
    }
    if (!worldwire::OpenClientFrame(frame, sessionKey, plain)) {
      why = "cannot decipher";
      return false;
    }
    form = worldwire::RequestForm::kTyped;
  } else {
    plain = frame;
  }
  if (!worldwire::ParseRequest(plain, form, out)) {
    why = "frame too short for its head";
    return false;
  }
  return true;
}

bool FieldReader::u8(uint8_t& v) {
  if (m_at + 1 > m_b.size()) return false;
  v = m_b[m_at++];
  return true;
}

bool FieldReader::u16(uint16_t& v) {
  if (m_at + 2 > m_b.size()) return false;
  // High byte first: 0x01 0x02 reads as 258.
  v = static_cast<uint16_t>((m_b[m_at] << 8) | m_b[m_at + 1]);
  m_at += 2;
  return true;
}

bool FieldReader::u32(uint32_t& v) {
  if (m_at + 4 > m_b.size()) return false;
  v = (uint32_t(m_b[m_at]) << 24) | (uint32_t(m_b[m_at + 1]) << 16) | (uint32_t(m_b[m_at + 2]) << 8) | m_b[m_at + 3];
  m_at += 4;
  return true;
}

bool FieldReader::text(std::string& v) {
  uint16_t n = 0;
  if (m_at + 2 > m_b.size()) return false;
  n = static_cast<uint16_t>((m_b[m_at] << 8) | m_b[m_at + 1]);
  // Checked before m_at moves, so a text cut short leaves the reader at its count.
  if (m_at + 2 + n > m_b.size()) return false;
  v.assign(m_b.begin() + static_cast<long>(m_at + 2), m_b.begin() + static_cast<long>(m_at + 2 + n));
  m_at += 2 + n;
  return true;
}

bool decimalText(const std::string& text, int64_t& out) {
  // Eighteen digits stay below the int64_t maximum, which has nineteen, so strtoll cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

HttpCut cutHttpRequest(const std::string& text, size_t maxHead, size_t maxBody, HttpHead& out) {
  const size_t headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string::npos) return text.size() > maxHead ? HttpCut::kHeadTooLarge : HttpCut::kMore;
  if (headEnd > maxHead) return HttpCut::kHeadTooLarge;
  const size_t lineEnd = text.find("\r\n");
  const std::string line = text.substr(0, lineEnd);
  const size_t space1 = line.find(' ');
  const size_t space2 = space1 == std::string::npos ? std::string::npos : line.find(' ', space1 + 1);
  // Rejects an empty method, a missing second space, an empty target, or a version that does not
  // start with HTTP/.
  if (space1 == 0 || space2 == std::string::npos || space2 == space1 + 1 || line.compare(space2 + 1, 5, "HTTP/") != 0)
    return HttpCut::kNoLine;
  out.method = line.substr(0, space1);
  out.target = line.substr(space1 + 1, space2 - space1 - 1);
  out.bodyLength = 0;
  // With no headers lineEnd equals headEnd, so the loop is skipped and the body length stays 0.
  for (size_t at = lineEnd + 2; at < headEnd;) {
    const size_t end = text.find("\r\n", at);
    const std::string header = text.substr(at, end - at);
    at = end + 2;
    const size_t colon = header.find(':');
    if (colon == std::string::npos) continue;
    std::string name = header.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (name != "content-length") continue;
    std::string digits = header.substr(colon + 1);
    digits.erase(0, digits.find_first_not_of(" \t"));
    const size_t last = digits.find_last_not_of(" \t");
    // A value of blanks alone becomes empty here, and decimalText then refuses it as kBadLength.
    digits.erase(last == std::string::npos ? 0 : last + 1);
    int64_t length = 0;
    if (!decimalText(digits, length)) return HttpCut::kBadLength;
    if (uint64_t(length) > maxBody) return HttpCut::kBodyTooLarge;
    out.bodyLength = size_t(length);
  }
  out.bodyAt = headEnd + 4;
  return text.size() < out.bodyAt + out.bodyLength ? HttpCut::kMore : HttpCut::kReady;
}

bool decodeLogPacket(const Bytes& frame, LogPacket& out, std::string& why) {
  // The length field, then the state, a zero word and the name.
  const Bytes fields(frame.begin() + 2, frame.end());
  // The reader keeps a reference, so `fields` has to outlive it.
  FieldReader f(fields);
  uint16_t state = 0;
  uint32_t zero = 0;
  if (!f.u16(state) || !f.u32(zero) || !f.text(out.name)) {
    why = "a packet shorter than its fields";
    return false;
  }
  if (state > 2) {
    why = "an unknown state";
    return false;
  }
  out.state = state;
  if (state == 1) {
    if (!f.u32(out.offset) || !f.text(out.chunk)) {
      why = "a data packet without its chunk";
      return false;
    }
    if (out.chunk.size() > 1024) {
      why = "a chunk over 1024 bytes";
      return false;
    }
  }
  return true;
}

// A number equal to `last` or less than 50000000 behind it counts as replayed. After 100000000 a 2
// is 99999998 behind, so it passes as the wrap; after 100 a 99 is 1 behind and is caught.
bool sequenceReplayed(uint32_t last, uint32_t sequence) {
  if (sequence < 2 || last < 2) return false;
  if (sequence > last) return false;
  // The counter runs up to 100000000 and starts again at 2.
  return last - sequence < 50000000u;
}

}  // namespace velaworld
