// Feeds arbitrary bytes to the frame reader of every server, with and without a
// session key, and round-trips the enciphered and compressed forms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wiretalk/codec/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > ac::kMaxFrame) return 0;
  static std::vector<uint8_t> out(ac::kMaxFrame), back(ac::kMaxFrame);
  const ac::CipherKey session = ac::KeyFromText("fuzz-session");

  // The selector byte picks the type byte; the rest is the frame.
  std::vector<uint8_t> frame(data + 1, data + size);
  if (frame.size() >= 3) {
    static const uint8_t kTypes[] = {ac::kSessionCipher, ac::kFixedKeyCipher, ac::kCompressed, ac::kLobbyTag,
                                     ac::kRoomTag};
    frame[2] = kTypes[data[0] % sizeof kTypes];
    if (data[0] & 0x80) {  // a consistent length field
      frame[0] = uint8_t(frame.size() >> 8);
      frame[1] = uint8_t(frame.size());
    }
  }
  const ac::FrameSource sources[] = {ac::FrameSource::kAuth, ac::FrameSource::kChannelList, ac::FrameSource::kLobby,
                                     ac::FrameSource::kRoom};
  for (ac::FrameSource source : sources) {
    for (const ac::CipherKey* key : {static_cast<const ac::CipherKey*>(nullptr), &session}) {
      uint32_t cap = ac::kMaxFrame;
      if (ac::OpenFrame(source, frame.data(), uint32_t(frame.size()), key, out.data(), cap)) {
        ac::BinaryReadStream r(out.data(), cap);
        ac::FrameHeader h;
        ac::ReadFrameHeader(source, r, h);
        std::string text;
        while (r.ReadString(text)) {
        }
      }
    }
  }

  // Round trips of the same bytes as a built frame body.
  if (frame.size() >= 4) {
    for (int mode : {ac::kSessionMode, ac::kChainMode, -1}) {
      uint32_t cap = ac::kMaxFrame;
      const bool sealed = mode < 0
                              ? ac::CompressFrame(frame.data(), uint32_t(frame.size()), out.data(), cap)
                              : ac::EncipherFrame(frame.data(), uint32_t(frame.size()), out.data(), cap, session, mode);
      if (!sealed) continue;
      uint32_t plain = ac::kMaxFrame;
      const bool opened = mode < 0 ? ac::DecompressFrame(out.data(), cap, back.data(), plain)
                                   : ac::DecipherFrame(out.data(), cap, back.data(), plain, session, mode);
      if (!opened || plain != frame.size() || std::memcmp(back.data() + 3, frame.data() + 3, plain - 3) != 0)
        __builtin_trap();
    }
  }
  return 0;
}
