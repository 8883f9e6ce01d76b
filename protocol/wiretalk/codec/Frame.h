#pragma once
// Wire frames: builders for the three outgoing layouts, the frame codecs
// (encipher, decipher, compress, decompress) and the reader that turns a
// received frame into its plain form for each kind of server.
#include <cstdint>

#include "wiretalk/WiretalkApi.h"
#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/FrameType.h"
#include "wiretalk/stream/BinaryStream.h"

namespace ac {

// Mode 1: session frame (0x54); any other mode: chained frame (0x58).
constexpr int kSessionMode = 1;
constexpr int kChainMode = 0;

// Codecs over a built typed frame (length, type byte, body). capacity: in, room at
// out; on success the new frame length. out must not overlap frame.
WIRETALK_API bool EncipherFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity,
                                const CipherKey& key, int mode);
// Leaves out[2] as it was.
WIRETALK_API bool DecipherFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity,
                                const CipherKey& key, int mode);
WIRETALK_API bool CompressFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity);
// Leaves out[2] as it was; a body that would inflate past capacity - 3 fails.
WIRETALK_API bool DecompressFrame(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity);

// One deflate and one inflate stream, set up once and reset per frame; a
// connection keeps one so a frame does not set zlib up again. The output is
// the one-shot zlib form (header, default level, Adler-32 trailer).
class WIRETALK_API FrameZlib {
 public:
  FrameZlib();
  ~FrameZlib();
  FrameZlib(const FrameZlib&) = delete;
  FrameZlib& operator=(const FrameZlib&) = delete;

  // As CompressFrame and DecompressFrame.
  bool Compress(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity);
  bool Decompress(const uint8_t* frame, uint32_t length, uint8_t* out, uint32_t& capacity);

  // The network thread's own streams, for callers without a connection.
  static FrameZlib& ThreadStreams();

 private:
  struct Streams;
  Streams* streams_;
};

// Frame headers, written after the stream's reserved length field.
WIRETALK_API bool BeginTypedFrame(BinaryWriteStream& w, uint8_t tag, uint16_t command, uint32_t sequence);
WIRETALK_API bool BeginAuthFrame(BinaryWriteStream& w, uint16_t command, uint32_t sequence);
WIRETALK_API bool BeginUntypedFrame(BinaryWriteStream& w, uint16_t command, uint32_t sequence);

// The form a built typed frame leaves in: 0x54 below 256 bytes, else 0x43.
WIRETALK_API FrameType SendForm(uint32_t builtLength);

// Which server a received frame came from.
enum class FrameSource { kAuth, kChannelList, kLobby, kRoom };

// Produces the plain frame of a complete received frame into out (capacity in,
// plain length out). sessionKey is null while the tunnel has none. Fails on a
// length below 3, a length field that disagrees with length, a cipher or
// decompression failure, and, with a session key, a type other than 0x54 or 0x43.
// zlib: the receiving connection's streams (null: the thread's).
WIRETALK_API bool OpenFrame(FrameSource source, const uint8_t* frame, uint32_t length, const CipherKey* sessionKey,
                            uint8_t* out, uint32_t& capacity, FrameZlib* zlib = nullptr);

struct FrameHeader {
  uint8_t type = 0;  // the type position (the zero high byte for the auth form)
  uint16_t command = 0;
  uint32_t sequence = 0;
};

// Reads the header of a plain frame; the stream is left at the first field.
WIRETALK_API bool ReadFrameHeader(FrameSource source, BinaryReadStream& r, FrameHeader& header);

}  // namespace ac
