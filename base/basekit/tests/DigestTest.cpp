/*
 * Compares the MD5 and Base64 classes with known results and fixes their behaviour at the edges:
 * message lengths around the padding limit, input fed in pieces, reuse after a digest, and Base64
 * text with missing or early padding. An MD5 object collects feeds until a digest is asked for;
 * the next feed then begins a new message.
 */
#include <gtest/gtest.h>

#include <string>

#include "basekit/CBase64.h"
#include "basekit/CMD5.h"

namespace {

std::string md5Hex(const std::string& s) {
  Co::CMD5 md5;
  // For an empty message nothing is fed, so this also covers a digest taken from an untouched
  // object.
  if (!s.empty()) md5.feed(s);
  return md5.hex();
}

TEST(CMD5, Rfc1321Suite) {
  const struct {
    std::string in;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Hex(c.in), c.hex) << '"' << c.in << '"';
}

TEST(CMD5, PaddingBoundaries) {
  // Reference digests of runs of the letter a.
  const struct {
    size_t n;
    const char* hex;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Hex(std::string(c.n, 'a')), c.hex) << c.n;
}

TEST(CMD5, SplitFeedsGiveTheSameDigest) {
  Co::CMD5 md5;
  const unsigned char abc[] = {'a', 'b', 'c'};
  // The loop variable is a reference, so its address points into the array.
  for (const unsigned char& c : abc) md5.feed(&c, 1);
  // Zero and negative lengths must add nothing to the message.
  md5.feed(abc, 0);
  md5.feed(abc, -5);
  EXPECT_EQ(md5.hex(), "900150983cd24fb0d6963f7d28e17f72");

  // A long message split across block edges.
  const std::string text(1000, 'x');
  Co::CMD5 whole, chunked;
  whole.feed(text);
  // Pieces of 37 bytes do not line up with the 64-byte blocks, so many of them straddle an edge.
  // The last piece is a single byte, as 27 * 37 = 999.
  for (size_t i = 0; i < text.size(); i += 37) chunked.feed(text.substr(i, 37));
  EXPECT_EQ(chunked.hex(), whole.hex());
}

TEST(CMD5, DigestIsStableAndAFeedAfterItStartsANewMessage) {
  Co::CMD5 md5;
  md5.feed("abc");
  const std::string first = md5.hex();
  EXPECT_EQ(md5.hex(), first);
  // Taking the raw digest after the hex one must not run the padding again; its first and last
  // bytes match the 90 and 72 of the hex form.
  const std::string raw = md5.binary();
  ASSERT_EQ(raw.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x90);
  EXPECT_EQ(static_cast<unsigned char>(raw[15]), 0x72);
  md5.feed("a");
  EXPECT_EQ(md5.hex(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(CBase64, EncodesWithPadding) {
  // The three bytes FF 00 FE show that a zero byte is encoded like any other, and their result
  // uses both '/' and '+'.
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\x00\xFE", 3), "/wD+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Co::CBase64::encode(c.in), c.out);
    EXPECT_EQ(Co::CBase64::decode(c.out), c.in) << c.out;
  }
}

TEST(CBase64, DecodingStopsAtPadding) {
  // In "Zm9vZ" the last Z stands for 25, and 25 shifted left by two bits is 0x64, the extra byte
  // expected.
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"Zg==Zm9v", "f"},                                           // "=" third: the rest is ignored
      {"Zm8=Zm9v", "fo"},                                          // "=" fourth
      {"Zm9vZg==", "foof"}, {"Zm9vZm8", "foofo"},                  // unpadded last group
      {"Zm9vZg", "foof"},   {"Zm9vZ", std::string("foo\x64", 4)},  // a lone last character still gives a byte
  };
  for (const auto& c : cases) EXPECT_EQ(Co::CBase64::decode(c.in), c.out) << c.in;
}

TEST(CBase64, DecodeTableMarksForeignBytes) {
  // The table is indexed by byte value, hence the casts: a plain char may be negative.
  EXPECT_EQ(Co::CBase64::mTable64[static_cast<unsigned char>('A')], 0u);
  EXPECT_EQ(Co::CBase64::mTable64[static_cast<unsigned char>('/')], 63u);
  EXPECT_EQ(Co::CBase64::mTable64[static_cast<unsigned char>('\n')], Co::CBase64::mNPos);
  // Padding has no value of its own and is marked like a foreign byte.
  EXPECT_EQ(Co::CBase64::mTable64[static_cast<unsigned char>('=')], Co::CBase64::mNPos);
  EXPECT_EQ(Co::CBase64::mTable64[0xFF], Co::CBase64::mNPos);
}

}  // namespace
