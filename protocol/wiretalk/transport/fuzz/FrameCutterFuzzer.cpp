// Cuts a byte stream into frames by their length field, fed whole and in
// pieces: both feeds must hand the decoder the same frames, each one exactly
// as long as its length field says, and reject at the same place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzChunks.h"
#include "wiretalk/transport/ClientSocket.h"

namespace {

// A connection without a socket: only its receive block is used.
class Receiver : public ac::ClientSocketBase {
 public:
  void OnClose(uint8_t) override {}
};

// Records each frame; a frame whose third byte is 0xEE is rejected.
class Recorder : public ac::DataDecoder {
 public:
  int Decode(ac::ClientSocketBase&, const uint8_t* frame, uint32_t length) override {
    if (length < 3 || ((uint32_t(frame[0]) << 8) | frame[1]) != length) __builtin_trap();
    frames.emplace_back(frame, frame + length);
    return frame[2] == 0xEE ? -1 : 0;
  }
  std::vector<std::vector<uint8_t>> frames;
  bool rejected = false;
};

void Feed(Recorder& decoder, const uint8_t* data, size_t size, ac::fuzz::Chunks* chunks) {
  Receiver socket;
  socket.setDecoder(&decoder);
  size_t at = 0;
  while (at < size && !decoder.rejected) {
    const size_t piece = chunks ? std::min(chunks->Next(), size - at) : size - at;
    if (socket.receiveBlock().Append(data + at, piece) != 0) break;  // the block's maximum
    at += piece;
    if (decoder.OnData(socket) < 0) decoder.rejected = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;  // whole feeds stay within one receive block
  ac::fuzz::Chunks chunks(data[0]);
  Recorder whole, split;
  Feed(whole, data + 1, size - 1, nullptr);
  Feed(split, data + 1, size - 1, &chunks);
  if (whole.rejected != split.rejected || whole.frames != split.frames) __builtin_trap();
  // The frames are the stream's prefix, in order.
  size_t at = 1;
  for (const auto& f : whole.frames) {
    if (at + f.size() > size || std::memcmp(data + at, f.data(), f.size()) != 0) __builtin_trap();
    at += f.size();
  }
  return 0;
}
