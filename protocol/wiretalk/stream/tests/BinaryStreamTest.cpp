/*
 * Pins down the frame format and the bounds rules of the write and read streams. A frame starts
 * with a two-byte length that counts itself, its fields follow in big-endian order, and a string
 * is a two-byte count and then its bytes. The write tests fill a fixed buffer and check its bytes
 * and length; the read tests walk hand-written frames up to their end and past it.
 */
#include "wiretalk/stream/BinaryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(BinaryWriteStream, StringBoundsInSixtyFourBytes) {
  struct Case {
    uint32_t n;
    bool fits;
  };
  // Of the 64 bytes, the length field takes 2 and the string's count takes 2, which leaves 60 for
  // text: 60 fits exactly and 61 must be refused whole.
  const Case cases[] = {{60, true}, {61, false}, {0, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(64, 0xEE);
    std::string text(c.n, 'x');
    ac::BinaryWriteStream w(buf.data(), 64);
    EXPECT_EQ(w.WriteString(text.data(), c.n), c.fits) << c.n;
    EXPECT_EQ(w.Length(), c.fits ? 4 + c.n : 2u) << c.n;
    if (!c.fits) {
      EXPECT_EQ(buf[2], 0xEE) << "refused write touched the buffer";
    }
  }
}

TEST(BinaryWriteStream, EncodesBigEndianAndFinishes) {
  uint8_t buf[32] = {};
  ac::BinaryWriteStream w(buf, sizeof buf);
  ASSERT_TRUE(w.WriteU8(0x54));
  ASSERT_TRUE(w.WriteU16(0x1234));
  ASSERT_TRUE(w.WriteU32(0xA1B2C3D4));
  ASSERT_TRUE(w.WriteString(std::string("hi")));
  // 2 for the length field + 1 + 2 + 4 + 2 for the string's count + 2 for its text = 13.
  EXPECT_EQ(w.Finish(), 13u);
  const uint8_t want[] = {0, 13, 0x54, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 0, 2, 'h', 'i'};
  EXPECT_EQ(0, std::memcmp(buf, want, sizeof want));
  EXPECT_TRUE(w.IsValid());
  w.Reset();
  EXPECT_EQ(w.Length(), 2u);
}

TEST(BinaryWriteStream, FreshFinishIsTwoAndInvalid) {
  // The 0xFF start values prove that Finish itself writes the length field, even with no body.
  uint8_t buf[8] = {0xFF, 0xFF};
  ac::BinaryWriteStream w(buf, sizeof buf);
  EXPECT_EQ(w.Finish(), 2u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 2);
  EXPECT_FALSE(w.IsValid());
}

TEST(BinaryWriteStream, RefusedWriteLeavesLaterFittingWrites) {
  uint8_t buf[5] = {};
  ac::BinaryWriteStream w(buf, sizeof buf);
  // Three bytes remain after the length field: four do not fit, but two and then one do, which
  // fills the buffer to 5.
  EXPECT_FALSE(w.WriteU32(1));
  EXPECT_TRUE(w.WriteU16(7));
  EXPECT_TRUE(w.WriteU8(8));
  EXPECT_FALSE(w.WriteU8(9));
  EXPECT_EQ(w.Length(), 5u);
}

TEST(BinaryReadStream, ReadsFieldsAfterLengthField) {
  const uint8_t frame[] = {0, 13, 0, 0, 1, 2, 0xBE, 0xEF, 0x7F, 0, 2, 'o', 'k'};
  ac::BinaryReadStream r(frame, sizeof frame);
  uint32_t v32 = 0;
  uint16_t v16 = 0;
  uint8_t v8 = 0;
  std::string s;
  ASSERT_TRUE(r.ReadU32(v32));
  EXPECT_EQ(v32, 258u);
  ASSERT_TRUE(r.ReadU16(v16));
  EXPECT_EQ(v16, 0xBEEF);
  ASSERT_TRUE(r.ReadU8(v8));
  EXPECT_EQ(v8, 0x7F);
  ASSERT_TRUE(r.ReadString(s));
  EXPECT_EQ(s, "ok");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.ReadU8(v8));
  EXPECT_EQ(v8, 0x7F) << "failed read changed the out value";
}

TEST(BinaryReadStream, ReadBlobCutsCopyButSkipsWholeField) {
  std::vector<uint8_t> frame = {0, 0, 0, 30};
  for (int i = 0; i < 30; ++i) frame.push_back(uint8_t('a' + i % 26));
  frame.push_back(0x5A);
  frame[1] = uint8_t(frame.size());
  ac::BinaryReadStream r(frame.data(), uint32_t(frame.size()));
  char dest[21] = {};
  uint32_t len = 0;
  ASSERT_TRUE(r.ReadBlob(dest, 20, len));
  // len is the number of bytes copied, not the 30 on the wire, yet the next read lands on 0x5A
  // behind all 30.
  EXPECT_EQ(len, 20u);
  EXPECT_EQ(std::string(dest), std::string("abcdefghijklmnopqrst"));
  uint8_t after = 0;
  ASSERT_TRUE(r.ReadU8(after));
  EXPECT_EQ(after, 0x5A);
  EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryReadStream, ReadsPastEndFailWithoutMoving) {
  // Heap copies so the sanitizer sees any read past the frame.
  struct Case {
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {{0, 2}},             // nothing after the length field
      {{0, 4, 0, 9}},       // count larger than the rest
      {{0, 5, 0, 3, 'a'}},  // string cut short
      {{0, 3, 0xFF}},       // u16 and u32 short
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(c.bytes);
    auto* heap = new uint8_t[frame.size()];
    std::memcpy(heap, frame.data(), frame.size());
    ac::BinaryReadStream r(heap, uint32_t(frame.size()));
    uint16_t v16 = 1;
    uint32_t v32 = 1, len = 99;
    std::string s = "keep";
    char dest[16];
    EXPECT_FALSE(r.ReadU32(v32));
    // In the four- and five-byte frames a u16 can be read, namely the string's count, so failure
    // is demanded just below four bytes.
    EXPECT_FALSE(r.ReadU16(v16) && frame.size() < 4);
    // A fresh reader, since the u16 read above may have moved the first one past the count.
    ac::BinaryReadStream r2(heap, uint32_t(frame.size()));
    if (frame.size() <= 3) {
      EXPECT_FALSE(r2.ReadU16(v16));
    }
    EXPECT_FALSE(r2.ReadString(s));
    EXPECT_EQ(s, "keep");
    EXPECT_FALSE(r2.ReadBlob(dest, sizeof dest, len));
    EXPECT_EQ(len, 99u);
    delete[] heap;
  }
}

TEST(BinaryReadStream, EmptyFrameAndCopyAll) {
  const uint8_t two[] = {0, 2};
  ac::BinaryReadStream r(two, 2);
  EXPECT_TRUE(r.IsEmpty());
  uint8_t v;
  EXPECT_FALSE(r.ReadU8(v));

  const uint8_t frame[] = {0, 5, 1, 2, 3};
  ac::BinaryReadStream f(frame, 5);
  EXPECT_FALSE(f.IsEmpty());
  uint8_t out[3] = {};
  // The copy starts at the length field and stops at the limit of 3, which gives 0, 5, 1.
  EXPECT_EQ(f.CopyAll(out, 3), 3u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(f.Size(), 5u);
  EXPECT_EQ(f.Data(), frame);
}

}  // namespace
