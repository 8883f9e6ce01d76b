#pragma once
// The transport's datagrams, shared by the hub and its relay: a 16-byte head
// ("VSH1", kind, room, member) and a body whose size each kind fixes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace streamhub {

enum class Kind : uint8_t {
  Join = 1,    // member -> relay
  Joined = 2,  // relay -> member: the join is confirmed
  Leave = 3,
  KeepAlive = 4,  // value: the sender's tick count
  Pong = 5,       // relay -> member: the keep-alive's value back
  Subscribe = 6,  // value: the member whose stream the sender wants
  Unsubscribe = 7,
  Audio = 8,    // value: sequence; header 208 bytes; block 1..4608 bytes
  Video = 9,    // value: frame id; one fragment of a frame
  Status = 10,  // value: bit 0 audio on, bit 1 video on
};

constexpr size_t kHeadBytes = 16;
constexpr size_t kAudioHeaderBytes = 208;
constexpr size_t kMaxAudioBytes = 4608;
constexpr size_t kVideoFragmentBytes = 40000;
constexpr uint32_t kMaxVideoFrameBytes = 76032;

struct Datagram {
  Kind kind = Kind::Join;
  int32_t room = 0;
  int32_t member = 0;
  uint32_t value = 0;
  // Video fragments: where the fragment lies in a frame of `total` bytes.
  uint32_t offset = 0;
  uint32_t total = 0;
  const uint8_t* header = nullptr;  // audio
  const uint8_t* data = nullptr;    // audio block or video fragment
  size_t dataSize = 0;
};

std::vector<uint8_t> encode(const Datagram& d);
// False for anything malformed: a short or long datagram, another magic, an unknown
// kind, a member id of 0 or less, sizes that do not fit the kind.
bool decode(const uint8_t* bytes, size_t size, Datagram& out);

}  // namespace streamhub
