// Feeds arbitrary bytes to the world's frame reader as a client's stream on each kind
// of link, with and without the link's session key, and decodes every frame it cuts;
// and to the web link's request reader, decoding the form of each complete request.
// Checks the reader's bounds, the decoder's head and field offsets, and that a decoded
// request sealed again the way a client seals it decodes to the same request.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "velaworld/wire/WebForms.h"
#include "velaworld/world/Intake.h"
#include "wiretalk/codec/Frame.h"
#include "wiretalk/codec/FrameType.h"

namespace {

using velaworld::Bytes;
using velaworld::Cut;
using velaworld::Link;

void check(bool ok) {
  if (!ok) std::abort();
}

// The request's head offset in its plain frame.
size_t headAt(Link link, bool keyed) {
  if (link == Link::kAuth) return 4;
  return keyed && (link == Link::kLobby || link == Link::kRoom) ? 3 : 2;
}

void decodeFrame(Link link, const ac::CipherKey* key, const Bytes& frame) {
  velaworld::Request request;
  std::string why;
  if (!velaworld::decodeRequest(link, key, frame, request, why)) {
    check(!why.empty());
    return;
  }
  const bool keyed = key && (link == Link::kLobby || link == Link::kRoom);
  if (keyed) {
    check(frame[2] == ac::kSessionCipher || frame[2] == ac::kCompressed);
  } else {
    check(request.fields.size() + headAt(link, false) + 6 == frame.size());
  }
  // Every field reader stops at the end.
  velaworld::FieldReader fields(request.fields);
  std::string text;
  uint32_t value = 0;
  size_t reads = 0;
  while ((reads % 2 ? fields.u32(value) : fields.text(text)) && reads < 4096) ++reads;

  // Sealed again as a client seals it, it decodes to the same request.
  if (!keyed) return;
  const Bytes built =
      worldwire::PlainTyped(request.command, request.sequence, request.fields, link == Link::kLobby ? 0x5B : 0x41);
  if (built.size() > ac::kMaxFrame) return;
  Bytes sealed(ac::kMaxFrame);
  uint32_t cap = ac::kMaxFrame;
  const bool ok =
      ac::SendForm(uint32_t(built.size())) == ac::kSessionCipher
          ? ac::EncipherFrame(built.data(), uint32_t(built.size()), sealed.data(), cap, *key, ac::kSessionMode)
          : ac::CompressFrame(built.data(), uint32_t(built.size()), sealed.data(), cap);
  if (!ok) return;
  sealed.resize(cap);
  velaworld::Request again;
  check(velaworld::decodeRequest(link, key, sealed, again, why));
  check(again.command == request.command && again.sequence == request.sequence && again.fields == request.fields);
}

// The bytes as a web request, read as they come in pieces: the head's bounds, and the
// form of a complete request decoded.
void readWebRequest(const uint8_t* data, size_t size, size_t chunk) {
  const size_t maxHead = 256, maxBody = 1024;
  std::string text;
  for (size_t at = 0; at < size;) {
    const size_t n = std::min(chunk, size - at);
    text.append(reinterpret_cast<const char*>(data + at), n);
    at += n;
    velaworld::HttpHead head;
    const velaworld::HttpCut cut = velaworld::cutHttpRequest(text, maxHead, maxBody, head);
    if (cut == velaworld::HttpCut::kMore) continue;
    if (cut != velaworld::HttpCut::kReady) return;
    check(!head.method.empty() && !head.target.empty() && head.bodyLength <= maxBody);
    check(head.bodyAt <= maxHead + 4 && head.bodyAt + head.bodyLength <= text.size());
    for (const auto& field : worldwire::DecodeForm(text.substr(head.bodyAt, head.bodyLength)))
      check(field.first.size() + field.second.size() <= head.bodyLength);
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  readWebRequest(data + 2, size - 2, 1 + data[1]);
  static const Link kLinks[] = {Link::kAuth, Link::kChannel, Link::kLobby, Link::kRoom};
  const Link link = kLinks[data[0] & 3];
  const bool keyed = data[0] & 4;
  // A small limit now and then, so that the size bound is met as often as frames are.
  const size_t maxFrame = data[0] & 8 ? 64 : 16384;
  const size_t chunk = 1 + data[1];
  const ac::CipherKey key = ac::KeyFromText("fuzz-session-key");

  Bytes in;
  size_t at = 2;
  while (at < size) {
    const size_t n = std::min(chunk, size - at);
    in.insert(in.end(), data + at, data + at + n);
    at += n;
    for (;;) {
      const size_t before = in.size();
      const size_t length = worldwire::FrameLength(in.data(), in.size());
      Bytes frame;
      const Cut cut = velaworld::cutFrame(in, maxFrame, frame);
      if (cut == Cut::kMore) {
        check(before < 2 || (length >= 3 && length <= maxFrame && before < length));
        check(in.size() == before);
        break;
      }
      if (cut == Cut::kTooShort) {
        check(before >= 2 && length < 3);
        return 0;  // the world closes the link
      }
      if (cut == Cut::kTooLarge) {
        check(length > maxFrame);
        return 0;
      }
      check(frame.size() == length && length >= 3 && length <= maxFrame && in.size() == before - length);
      decodeFrame(link, keyed ? &key : nullptr, frame);
      // The same frame as a log uploader's packet: a decoded one keeps its bounds.
      velaworld::LogPacket packet;
      std::string why;
      if (velaworld::decodeLogPacket(frame, packet, why))
        check(packet.state <= 2 && packet.chunk.size() <= 1024 && packet.name.size() + 10 <= frame.size());
    }
  }
  return 0;
}
