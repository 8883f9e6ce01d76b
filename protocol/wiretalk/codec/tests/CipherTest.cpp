/*
 * Checks two block ciphers, and the two body ciphers built on blocks, against known answers, round
 * trips and malformed input. Block tests pass key words and eight-byte blocks straight in, where a
 * negative cycle count runs the inverse. The session cipher stores a pad count in clear ahead of
 * independently enciphered blocks; the chained cipher hides its count inside the first block. The
 * fixed keys are shared by the whole process, so the test that replaces the lobby key also resets
 * it.
 */
#include "wiretalk/codec/Cipher.h"
#include "wiretalk/codec/CipherKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The casts come before the shifts, because a byte promoted to int and shifted left by 24 could
// overflow it. Bytes 41 42 43 44 (hex) give 0x41424344.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Published XTEA vectors (32 cycles), given as big-endian words; our block
// routine takes its halves little-endian, so the words are laid out that way.
struct XteaVector {
  uint8_t key[16];
  uint8_t plain[8];
  uint8_t cipher[8];
};

const XteaVector kVectors[] = {
    {{0}, {0}, {0xde, 0xe9, 0xd4, 0xd8, 0xf7, 0x13, 0x1e, 0xd9}},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48},
     {0x49, 0x7d, 0xf3, 0xd0, 0x72, 0x61, 0x2c, 0xb5}},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41},
     {0xe7, 0x8f, 0x2d, 0x13, 0x74, 0x43, 0x41, 0xd8}},
    {{0}, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}, {0xa0, 0x39, 0x05, 0x89, 0xf8, 0xb8, 0xef, 0xa5}},
};

TEST(Xtea, MatchesPublishedVectors) {
  for (const XteaVector& v : kVectors) {
    uint32_t key[4];
    // The published key is a row of big-endian words, so it is loaded with Be32. KeyWords would
    // read bytes 0 1 2 3 as 0x03020100 instead of 0x00010203.
    for (int i = 0; i < 4; ++i) key[i] = Be32(v.key + 4 * i);
    uint8_t in[8], out[8], back[8];
    PutLe32(in, Be32(v.plain));
    PutLe32(in + 4, Be32(v.plain + 4));
    ac::XteaBlock(in, out, key, ac::kXteaCycles);
    EXPECT_EQ(Le32(out), Be32(v.cipher));
    EXPECT_EQ(Le32(out + 4), Be32(v.cipher + 4));
    // Negating the cycle count deciphers, so this must restore the laid-out input, not the
    // big-endian vector.
    ac::XteaBlock(out, back, key, -ac::kXteaCycles);
    EXPECT_EQ(0, std::memcmp(back, in, 8));
  }
}

TEST(Xtea, KeyWordsAreLittleEndian) {
  const uint8_t key[16] = {1, 2, 3, 4};
  uint32_t words[4];
  ac::KeyWords(key, words);
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[1], 0u);
}

TEST(SessionBlock, RoundTripsAndDiffersFromXtea) {
  const ac::CipherKey key = ac::KeyFromText("session-key-0001");
  uint32_t words[4];
  ac::KeyWords(key.bytes, words);
  const uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t enc[8], dec[8], xtea[8];
  ac::SessionBlock(in, ac::kSessionCycles, words, enc);
  ac::SessionBlock(enc, -ac::kSessionCycles, words, dec);
  EXPECT_EQ(0, std::memcmp(dec, in, 8));
  EXPECT_NE(0, std::memcmp(enc, in, 8));
  ac::XteaBlock(in, xtea, words, ac::kSessionCycles);
  EXPECT_NE(0, std::memcmp(enc, xtea, 8));
}

// Known answers of the session block (16 cycles), worked out apart from this
// codec from the formula: L += ((R << 4) ^ (R >> 5)) + k[s & 3] + (s ^ R),
// s += delta, R += ((L << 4) ^ (L >> 5)) + k[(s >> 11) & 3] + (s ^ L).
struct SessionVector {
  const char* key;  // 16 characters
  uint8_t plain[8];
  uint8_t cipher[8];
};

const SessionVector kSessionVectors[] = {
    {"0123456789abcdef", {0, 0, 0, 0, 0, 0, 0, 0}, {0x7d, 0x4b, 0xaa, 0xcf, 0x32, 0x79, 0x1d, 0x34}},
    {"0123456789abcdef", {1, 2, 3, 4, 5, 6, 7, 8}, {0x45, 0xc4, 0xb1, 0x4e, 0xcd, 0x58, 0x21, 0x31}},
    {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", {0, 0, 0, 0, 0, 0, 0, 0}, {0x43, 0x5d, 0x23, 0x9d, 0x65, 0xc8, 0x32, 0x88}},
};

TEST(SessionBlock, MatchesKnownAnswersBothWays) {
  for (const SessionVector& v : kSessionVectors) {
    uint8_t keyBytes[16];
    // Copies a fixed 16 bytes, so a key literal has to span that many, counting its terminator.
    std::memcpy(keyBytes, v.key, 16);
    uint32_t words[4];
    ac::KeyWords(keyBytes, words);
    uint8_t out[8], back[8];
    ac::SessionBlock(v.plain, ac::kSessionCycles, words, out);
    EXPECT_EQ(0, std::memcmp(out, v.cipher, 8)) << v.key;
    ac::SessionBlock(v.cipher, -ac::kSessionCycles, words, back);
    EXPECT_EQ(0, std::memcmp(back, v.plain, 8)) << v.key;
  }
}

// The sealed body is one count byte followed by whole blocks, so its length is body + pad + 1,
// with the pad filling up to a multiple of 8. A 9-byte body takes 7 bytes of padding and comes to
// 17; a 64-byte body takes none and comes to 65.
TEST(SessionCipher, PadCountsAndRejects) {
  uint32_t words[4] = {1, 2, 3, 4};
  struct Case {
    uint32_t body;
    uint32_t pad;
  };
  const Case cases[] = {{1, 7}, {7, 1}, {8, 0}, {9, 7}, {64, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> body(c.body, 0xA5), out(200), plain(200);
    uint32_t cap = uint32_t(out.size());
    ASSERT_TRUE(ac::SessionEncipher(body.data(), c.body, out.data(), cap, words, 16));
    EXPECT_EQ(out[0], c.pad);
    EXPECT_EQ(cap, c.body + c.pad + 1);
    uint32_t pcap = uint32_t(plain.size());
    ASSERT_TRUE(ac::SessionDecipher(out.data(), cap, plain.data(), pcap, words, 16));
    EXPECT_EQ(pcap, c.body);
    EXPECT_EQ(0, std::memcmp(plain.data(), body.data(), c.body));
    // A pad count that claims non-zero bytes as padding is rejected.
    if (c.pad < 7) {
      // One more than the real count makes the last body byte, 0xA5, pass for padding, which must
      // be zero. With 7 body bytes the count goes from 1 to 2 and reaches index 6. A pad of 7 is
      // left out so that the altered count stays within 0 to 7.
      out[0] = uint8_t(c.pad + 1);
      pcap = uint32_t(plain.size());
      EXPECT_FALSE(ac::SessionDecipher(out.data(), cap, plain.data(), pcap, words, 16));
    }
  }
  uint8_t tiny[8] = {};
  uint32_t cap = 8;
  EXPECT_FALSE(ac::SessionEncipher(tiny, 0, tiny, cap, words, 16));
  cap = 8;  // 1-byte body needs 9 bytes
  EXPECT_FALSE(ac::SessionEncipher(tiny, 1, tiny, cap, words, 16));
}

// Bodies of 1 to 200 bytes: every run length the batched blocks take (groups of
// eight and the single blocks after them) gives each block exactly its own
// session block, and deciphers back.
TEST(SessionCipher, EveryBlockIsItsOwnSessionBlock) {
  uint32_t words[4];
  const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};
  ac::KeyWords(key, words);
  for (uint32_t length = 1; length <= 200; ++length) {
    std::vector<uint8_t> body(length);
    // The factor 37 is odd, so no byte value repeats within 200 positions; a block written to the
    // wrong place would therefore not match.
    for (uint32_t i = 0; i < length; ++i) body[i] = uint8_t(i * 37 + length);
    std::vector<uint8_t> sealed(length + 16), back(length + 16);
    uint32_t cap = uint32_t(sealed.size());
    ASSERT_TRUE(ac::SessionEncipher(body.data(), length, sealed.data(), cap, words, ac::kSessionCycles));
    // The first byte is the pad count; what follows is whole blocks. A length of 9 gives cap 17
    // and padded 16.
    const uint32_t padded = cap - 1;
    std::vector<uint8_t> plain(padded, 0);
    std::memcpy(plain.data(), body.data(), length);
    for (uint32_t at = 0; at < padded; at += 8) {
      uint8_t one[8];
      ac::SessionBlock(plain.data() + at, ac::kSessionCycles, words, one);
      ASSERT_EQ(std::memcmp(one, sealed.data() + 1 + at, 8), 0) << "length " << length << ", block " << at / 8;
    }
    uint32_t pcap = uint32_t(back.size());
    ASSERT_TRUE(ac::SessionDecipher(sealed.data(), cap, back.data(), pcap, words, ac::kSessionCycles));
    ASSERT_EQ(pcap, length);
    EXPECT_EQ(std::memcmp(back.data(), body.data(), length), 0) << "length " << length;
  }
}

// The chained form costs eight bytes beyond the padded body: 9 body bytes and 7 of padding make
// 16, and the total is 24. Both functions return a length, with 0 for failure, where the session
// pair returns a bool and updates a capacity.
TEST(ChainCipher, SizesPadCountsAndRejects) {
  const ac::CipherKey key = ac::LobbyFixedKey();
  uint32_t words[4];
  ac::KeyWords(key.bytes, words);
  struct Case {
    uint32_t body;
    uint32_t total;
    uint32_t pad;
  };
  const Case cases[] = {{1, 16, 7}, {8, 16, 0}, {9, 24, 7}, {15, 24, 1}, {100, 112, 4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> body(c.body), out(256), plain(256);
    for (uint32_t i = 0; i < c.body; ++i) body[i] = uint8_t(i * 7 + 1);
    const uint32_t n = ac::ChainEncipher(body.data(), c.body, out.data(), uint32_t(out.size()), words);
    ASSERT_EQ(n, c.total) << c.body;
    uint8_t first[8];
    // Deciphering the first block alone is enough to see the pad count, which sits in the low
    // three bits of its first byte; the upper five bits are masked off and not checked.
    ac::XteaBlock(out.data(), first, words, -ac::kXteaCycles);
    EXPECT_EQ(first[0] & 7u, c.pad);
    ASSERT_EQ(ac::ChainDecipher(out.data(), n, plain.data(), uint32_t(plain.size()), words), c.body);
    EXPECT_EQ(0, std::memcmp(plain.data(), body.data(), c.body));
    // Damage to the last block breaks its zero tail.
    out[n - 1] ^= 0x10;
    EXPECT_EQ(ac::ChainDecipher(out.data(), n, plain.data(), uint32_t(plain.size()), words), 0u);
  }
  uint8_t buf[64] = {};
  EXPECT_EQ(ac::ChainDecipher(buf, 8, buf + 16, 32, words), 0u) << "one block is too short";
  EXPECT_EQ(ac::ChainDecipher(buf, 20, buf + 32, 32, words), 0u) << "not whole blocks";
  EXPECT_EQ(ac::ChainEncipher(buf, 1, buf + 16, 15, words), 0u) << "output too small";
}

// A blob ends at its first zero byte, so the letters after it are dropped and the key is abcde
// followed by zeros. Text longer than 16 characters is cut to the first 16.
TEST(CipherKeys, TextAndBlobConversions) {
  const uint8_t blob[16] = {'a', 'b', 'c', 'd', 'e', 0, 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
  const ac::CipherKey k = ac::KeyFromBlob(blob, 16);
  const uint8_t want[16] = {'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(0, std::memcmp(k.bytes, want, 16));
  const ac::CipherKey longText = ac::KeyFromText("0123456789abcdefXYZ");
  EXPECT_EQ(0, std::memcmp(longText.bytes, "0123456789abcdef", 16));

  ac::SetLobbyFixedKey("other");
  EXPECT_EQ(0, std::memcmp(ac::LobbyFixedKey().bytes, ac::KeyFromText("other").bytes, 16));
  // Undoes the change to process-wide key state; without it a later test in this program that
  // takes the lobby key would get the replaced one.
  ac::ResetFixedKeys();
  EXPECT_EQ(0, std::memcmp(ac::LobbyFixedKey().bytes, ac::KeyFromText("QpTurnLeaf7Ka").bytes, 16));
  EXPECT_EQ(0, std::memcmp(ac::RoomFixedKey().bytes, ac::KeyFromText("MoltBrickWave42").bytes, 16));
}

}  // namespace
