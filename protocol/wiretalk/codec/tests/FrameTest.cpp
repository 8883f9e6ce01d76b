/*
 * Checks how built frames are turned into their wire forms and back: sizes, type byte, a fixed
 * answer, the length at which compression takes over, and which key and form the reader accepts
 * for a given server. The round trips build a plain frame, seal it into one buffer, open it into
 * another and compare from offset 3, since the length and type bytes change with the form. Lengths
 * travel through in-out capacities, which is why these are set again before reuse.
 */
#include "wiretalk/codec/Frame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// A built typed frame of the given total length: header, then filler fields.
std::vector<uint8_t> BuiltFrame(uint32_t length, uint8_t tag = ac::kLobbyTag) {
  std::vector<uint8_t> buf(length);
  ac::BinaryWriteStream w(buf.data(), int32_t(length));
  // Frames too short for a header carry raw body bytes.
  if (length >= 9) {
    // The header takes nine bytes: two of length, one tag, two of command and four of sequence.
    // ReaderFormsPerServer looks for this same command and sequence after opening.
    EXPECT_TRUE(ac::BeginTypedFrame(w, tag, 0x0102, 77));
  } else {
    w.WriteU8(tag);
  }
  uint8_t i = 0;
  while (w.Length() < length) w.WriteU8(i++ % 11);
  w.Finish();
  return buf;
}

struct Buffers {
  std::vector<uint8_t> wire = std::vector<uint8_t>(ac::kMaxFrame);
  std::vector<uint8_t> plain = std::vector<uint8_t>(ac::kMaxFrame);
};

// A session frame is 3 header bytes, a count byte and the body rounded up to 8, so 17 body bytes
// give 3 + 1 + 24 = 28. A chained frame adds 8 bytes in place of the count, so 9 body bytes give 3
// + 16 + 8 = 27.
TEST(Frame, SessionAndChainedSizes) {
  const ac::CipherKey key = ac::KeyFromText("k");
  struct Case {
    uint32_t body;
    int mode;
    uint32_t wireLength;
    uint8_t type;
  };
  const Case cases[] = {
      {1, ac::kSessionMode, 12, ac::kSessionCipher},  {8, ac::kSessionMode, 12, ac::kSessionCipher},
      {16, ac::kSessionMode, 20, ac::kSessionCipher}, {17, ac::kSessionMode, 28, ac::kSessionCipher},
      {1, ac::kChainMode, 19, ac::kFixedKeyCipher},   {8, ac::kChainMode, 19, ac::kFixedKeyCipher},
      {9, ac::kChainMode, 27, ac::kFixedKeyCipher},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame = BuiltFrame(3 + c.body);
    Buffers b;
    uint32_t cap = ac::kMaxFrame;
    ASSERT_TRUE(ac::EncipherFrame(frame.data(), uint32_t(frame.size()), b.wire.data(), cap, key, c.mode));
    EXPECT_EQ(cap, c.wireLength) << c.body;
    // Big-endian, and it counts the whole frame, these two bytes included.
    EXPECT_EQ((b.wire[0] << 8) | b.wire[1], int(c.wireLength));
    EXPECT_EQ(b.wire[2], c.type);
    if (c.mode == ac::kSessionMode) {
      // The outer remainder turns 8 into 0 for a body that is already whole blocks: 16 gives 0, 17
      // gives 7.
      EXPECT_EQ(b.wire[3], (8 - c.body % 8) % 8);
    }
    uint32_t pcap = ac::kMaxFrame;
    ASSERT_TRUE(ac::DecipherFrame(b.wire.data(), cap, b.plain.data(), pcap, key, c.mode));
    EXPECT_EQ(pcap, frame.size());
    EXPECT_EQ(0, std::memcmp(b.plain.data() + 3, frame.data() + 3, c.body));
  }
}

// A built lobby frame (command 4, sequence 7) sealed with a session key, as
// worked out by hand: pad count 2, one enciphered block.
TEST(Frame, SessionFrameMatchesKnownAnswer) {
  // Nine bytes with a 6-byte body: two padding bytes complete one block, so the sealed form is 3 +
  // 1 + 8 = 12 bytes, the 0x0c in its length field.
  const uint8_t built[] = {0x00, 0x09, 0x5b, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07};
  const uint8_t sealed[] = {0x00, 0x0c, 0x54, 0x02, 0xad, 0x85, 0x3f, 0xc4, 0x0d, 0x3c, 0xa8, 0x10};
  const ac::CipherKey key = ac::KeyFromText("0123456789abcdef");
  std::vector<uint8_t> out(64);
  uint32_t cap = uint32_t(out.size());
  ASSERT_TRUE(ac::EncipherFrame(built, sizeof built, out.data(), cap, key, ac::kSessionMode));
  ASSERT_EQ(cap, sizeof sealed);
  EXPECT_EQ(0, std::memcmp(out.data(), sealed, sizeof sealed));

  std::vector<uint8_t> plain(64, 0xEE);
  cap = uint32_t(plain.size());
  ASSERT_TRUE(ac::DecipherFrame(sealed, sizeof sealed, plain.data(), cap, key, ac::kSessionMode));
  ASSERT_EQ(cap, sizeof built);
  EXPECT_EQ(0, std::memcmp(plain.data() + 3, built + 3, sizeof built - 3));
}

TEST(Frame, SendFormThreshold) {
  // The boundary is the built length with its header, and 256 itself already compresses.
  EXPECT_EQ(ac::SendForm(255), ac::kSessionCipher);
  EXPECT_EQ(ac::SendForm(256), ac::kCompressed);
  EXPECT_EQ(ac::SendForm(12), ac::kSessionCipher);
}

TEST(Frame, CompressedRoundTripIsZlib) {
  std::vector<uint8_t> frame = BuiltFrame(256);
  Buffers b;
  uint32_t cap = ac::kMaxFrame;
  ASSERT_TRUE(ac::CompressFrame(frame.data(), 256, b.wire.data(), cap));
  EXPECT_EQ(b.wire[2], ac::kCompressed);
  std::vector<uint8_t> body(253);
  uLongf n = body.size();
  // Calling zlib directly shows that the stream starts at offset 3 with nothing in front of it.
  // The 253 bytes expected are the 256-byte frame less its three header bytes.
  ASSERT_EQ(uncompress(body.data(), &n, b.wire.data() + 3, cap - 3), Z_OK);
  EXPECT_EQ(0, std::memcmp(body.data(), frame.data() + 3, 253));
  uint32_t pcap = ac::kMaxFrame;
  ASSERT_TRUE(ac::DecompressFrame(b.wire.data(), cap, b.plain.data(), pcap));
  EXPECT_EQ(pcap, 256u);
}

TEST(Frame, InflationPastMaximumBodyIsRejected) {
  struct Case {
    uint32_t body;
    bool ok;
  };
  // The plain limit is 65535 - 3 = 65532 bytes, so one byte more must fail. A run of one letter
  // compresses far below the wire limit, so the refusal comes from the inflated size and not from
  // the frame's own length.
  const Case cases[] = {{ac::kMaxBody, true}, {ac::kMaxBody + 1, false}, {200000, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> body(c.body, 'z');
    Buffers b;
    uLongf n = ac::kMaxFrame - 3;
    ASSERT_EQ(compress(b.wire.data() + 3, &n, body.data(), body.size()), Z_OK);
    b.wire[0] = uint8_t((n + 3) >> 8);
    b.wire[1] = uint8_t(n + 3);
    b.wire[2] = ac::kCompressed;
    uint32_t pcap = ac::kMaxFrame;
    EXPECT_EQ(ac::DecompressFrame(b.wire.data(), uint32_t(n + 3), b.plain.data(), pcap), c.ok) << c.body;
    const ac::CipherKey key = ac::KeyFromText("s");
    pcap = ac::kMaxFrame;
    EXPECT_EQ(ac::OpenFrame(ac::FrameSource::kLobby, b.wire.data(), uint32_t(n + 3), &key, b.plain.data(), pcap), c.ok);
  }
}

TEST(Frame, ReaderFormsPerServer) {
  const ac::CipherKey session = ac::KeyFromText("sess");
  // Forty bytes leave a body of 37, so the session form carries three zero padding bytes; those
  // are what a wrong key gets caught by.
  std::vector<uint8_t> frame = BuiltFrame(40);
  struct Case {
    const char* what;
    ac::FrameSource source;
    int encipherMode;             // -1 compress
    const ac::CipherKey* encKey;  // null: fixed key of the source
    bool withSession;
    uint8_t typeOverride;  // 0: as produced
    bool accepted;
  };
  const ac::CipherKey lobbyFixed = ac::LobbyFixedKey();
  const ac::CipherKey roomFixed = ac::RoomFixedKey();
  // Without a session key the lobby and room readers use their fixed key and the chained form, and
  // the lobby does so even if the type byte says 0x54. With one, the lobby reader goes by the type
  // byte and refuses 0x58. The channel list uses the lobby's fixed key in both situations.
  const Case cases[] = {
      {"lobby before key, chained", ac::FrameSource::kLobby, ac::kChainMode, &lobbyFixed, false, 0, true},
      {"lobby before key, type says 0x54", ac::FrameSource::kLobby, ac::kChainMode, &lobbyFixed, false, 0x54, true},
      {"lobby after key, 0x58 refused", ac::FrameSource::kLobby, ac::kChainMode, &lobbyFixed, true, 0, false},
      {"lobby after key, session", ac::FrameSource::kLobby, ac::kSessionMode, &session, true, 0, true},
      {"lobby after key, compressed", ac::FrameSource::kLobby, -1, nullptr, true, 0, true},
      {"lobby after key, wrong key", ac::FrameSource::kLobby, ac::kSessionMode, &lobbyFixed, true, 0, false},
      {"room before key uses room key", ac::FrameSource::kRoom, ac::kChainMode, &roomFixed, false, 0, true},
      {"room before key, lobby key fails", ac::FrameSource::kRoom, ac::kChainMode, &lobbyFixed, false, 0, false},
      {"channel list, type says 0x54", ac::FrameSource::kChannelList, ac::kChainMode, &lobbyFixed, false, 0x54, true},
      {"channel list ignores session key", ac::FrameSource::kChannelList, ac::kChainMode, &lobbyFixed, true, 0x54,
       true},
  };
  for (const Case& c : cases) {
    Buffers b;
    uint32_t cap = ac::kMaxFrame;
    // Rows that encipher must name a key, because the pointer is dereferenced here.
    if (c.encipherMode < 0)
      ASSERT_TRUE(ac::CompressFrame(frame.data(), 40, b.wire.data(), cap));
    else
      ASSERT_TRUE(ac::EncipherFrame(frame.data(), 40, b.wire.data(), cap, *c.encKey, c.encipherMode));
    // Altered after sealing; the body bytes stay as they were, so the row tests the reader's
    // choice of cipher alone.
    if (c.typeOverride) b.wire[2] = c.typeOverride;
    uint32_t pcap = ac::kMaxFrame;
    const bool ok =
        ac::OpenFrame(c.source, b.wire.data(), cap, c.withSession ? &session : nullptr, b.plain.data(), pcap);
    EXPECT_EQ(ok, c.accepted) << c.what;
    if (!ok || !c.accepted) continue;
    ac::BinaryReadStream r(b.plain.data(), pcap);
    ac::FrameHeader h;
    ASSERT_TRUE(ac::ReadFrameHeader(c.source, r, h)) << c.what;
    EXPECT_EQ(h.command, 0x0102);
    EXPECT_EQ(h.sequence, 77u);
    EXPECT_EQ(0, std::memcmp(b.plain.data() + 9, frame.data() + 9, 31)) << c.what;
  }
}

TEST(Frame, ShortOrInconsistentLengthsAreRejected) {
  const ac::CipherKey key = ac::KeyFromText("s");
  struct Case {
    std::vector<uint8_t> bytes;
    ac::FrameSource source;
  };
  const Case cases[] = {
      {{0, 0, 0x54, 0, 0, 0}, ac::FrameSource::kLobby},
      {{0, 0, 0, 0}, ac::FrameSource::kAuth},
      {{0, 2}, ac::FrameSource::kAuth},
      {{0, 9, 0x54, 1}, ac::FrameSource::kLobby},                           // field longer than the bytes
      {{0, 12, 0x54, 0, 1, 2, 3, 4, 5, 6, 7, 8}, ac::FrameSource::kLobby},  // nonzero padding area decides
      {{0, 11, 0x58, 1, 2, 3, 4, 5, 6, 7, 8}, ac::FrameSource::kRoom},      // one block
  };
  int index = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> out(ac::kMaxFrame);
    uint32_t cap = uint32_t(out.size());
    const bool ok = ac::OpenFrame(c.source, c.bytes.data(), uint32_t(c.bytes.size()), &key, out.data(), cap);
    // Position 4 is the 0x54 row with eight enciphered bytes, so this number has to follow the row
    // if the table is reordered.
    if (index == 4) {
      // A garbage session body either fails the padding check or yields
      // 8 plain bytes; it never reads past the frame.
      if (ok) {
        EXPECT_LE(cap, 11u);
      }
    } else {
      EXPECT_FALSE(ok) << index;
    }
    ++index;
  }
}

// An auth frame has two zero bytes between length and command, which makes its header 10 bytes;
// the untyped one goes straight from length to command and has 8.
TEST(Frame, AuthAndUntypedLayouts) {
  uint8_t buf[32];
  ac::BinaryWriteStream a(buf, sizeof buf);
  ASSERT_TRUE(ac::BeginAuthFrame(a, 0x0A0B, 5));
  EXPECT_EQ(a.Finish(), 10u);
  const uint8_t wantAuth[] = {0, 10, 0, 0, 0x0A, 0x0B, 0, 0, 0, 5};
  EXPECT_EQ(0, std::memcmp(buf, wantAuth, 10));
  ac::BinaryWriteStream u(buf, sizeof buf);
  ASSERT_TRUE(ac::BeginUntypedFrame(u, 0x0C0D, 6));
  EXPECT_EQ(u.Finish(), 8u);
  const uint8_t wantUntyped[] = {0, 8, 0x0C, 0x0D, 0, 0, 0, 6};
  EXPECT_EQ(0, std::memcmp(buf, wantUntyped, 8));

  std::vector<uint8_t> out(64);
  uint32_t cap = 64;
  ASSERT_TRUE(ac::OpenFrame(ac::FrameSource::kAuth, wantAuth, 10, nullptr, out.data(), cap));
  ac::BinaryReadStream r(out.data(), cap);
  ac::FrameHeader h;
  ASSERT_TRUE(ac::ReadFrameHeader(ac::FrameSource::kAuth, r, h));
  EXPECT_EQ(h.command, 0x0A0B);
  EXPECT_EQ(h.sequence, 5u);
  EXPECT_TRUE(r.AtEnd());
}

}  // namespace
