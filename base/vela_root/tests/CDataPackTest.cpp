/*
 * Checks the pack's exact byte layout, its growth steps, its limits and its refusals. The layout
 * tests compare raw bytes at computed offsets, so a changed tag or payload size fails them even
 * when writing and reading still agree. Others cover what reset, reserve, copying and assignment
 * do to the readable range, the read position and the buffer address. Sizes in the expectations
 * follow from four tag bytes plus the payload for each value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/CDataPack.h"

namespace {

std::vector<unsigned char> bytesOf(const CDataPack& p) {
  return std::vector<unsigned char>(p.data(), p.data() + p.size());
}

// The int takes 4 + 4 bytes, the length 4 + 2 and the text 4 + 2, which makes 20. The tags seen
// are 2 for the int, 1 for the short and 7 for the string, with the low byte first.
TEST(CDataPack, IntAndStringLayoutIsTwentyBytes) {
  CDataPack p;
  p.writeInt(5);
  p.writeString("ab");
  const std::vector<unsigned char> expected = {0x02, 0, 0,    0, 0x05, 0, 0, 0, 0x01, 0,
                                               0,    0, 0x02, 0, 0x07, 0, 0, 0, 0x61, 0x62};
  EXPECT_EQ(bytesOf(p), expected);
  EXPECT_EQ(p.readInt(), 5);
  EXPECT_EQ(p.readString(), "ab");
}

// Growth gives twice the old capacity plus the new value: 2 * 0 + 8 = 8, then 2 * 8 + 8 = 24, of
// which 16 bytes are used.
TEST(CDataPack, GrowsToEightThenTwentyFour) {
  CDataPack p;
  EXPECT_EQ(p.capacity(), 0);
  EXPECT_EQ(p.data(), nullptr);
  p.writeInt(1);
  EXPECT_EQ(p.capacity(), 8);
  p.writeInt(2);
  EXPECT_EQ(p.capacity(), 24);
  EXPECT_EQ(p.size(), 16);
}

TEST(CDataPack, InitialCapacityAvoidsGrowth) {
  CDataPack p(64);
  const unsigned char* before = p.data();
  // Eight ints of eight bytes fill the 64 exactly, so even the last one must not cause a new
  // allocation.
  for (int i = 0; i < 8; ++i) p.writeInt(i);
  EXPECT_EQ(p.capacity(), 64);
  EXPECT_EQ(p.data(), before);
}

// Six bytes for the tagged length and four for the string's tag, which is written even without
// characters.
TEST(CDataPack, EmptyStringIsTenBytes) {
  CDataPack p;
  p.writeString("");
  EXPECT_EQ(p.size(), 10);
  EXPECT_EQ(p.readString(), "");
}

TEST(CDataPack, StringLengthLimit) {
  CDataPack p;
  // 32767 is the largest value of a 16-bit short, which holds the length.
  const std::string longest(32767, 'x');
  p.writeString(longest);
  const int used = p.size();
  EXPECT_EQ(used, 6 + 4 + 32767);
  EXPECT_THROW(p.writeString(std::string(32768, 'y')), CDataPack::Error);
  // The refusal comes before the length is written, so no half string stays behind to spoil later
  // reads.
  EXPECT_EQ(p.size(), used);
  EXPECT_THROW(p.writeWString(std::wstring(32768, L'y')), CDataPack::Error);
  EXPECT_EQ(p.size(), used);
  EXPECT_EQ(p.readString(), longest);
}

TEST(CDataPack, WrongTagThrows) {
  CDataPack p;
  p.writeShort(7);
  EXPECT_THROW(p.readInt(), CDataPack::Error);
}

TEST(CDataPack, NegativeStringLengthThrows) {
  CDataPack p;
  p.writeShort(-1);
  p.writeInt(0);
  EXPECT_THROW(p.readString(), CDataPack::Error);
}

TEST(CDataPack, ReadPastBufferThrows) {
  CDataPack p;
  p.writeInt(9);
  EXPECT_EQ(p.readInt(), 9);
  EXPECT_THROW(p.readInt(), CDataPack::Error);
  CDataPack empty;
  EXPECT_THROW(empty.readBool(), CDataPack::Error);
  // A tag that claims more payload than the buffer holds.
  CDataPack shortPayload;
  shortPayload.writeInt(1);
  shortPayload.reset();
  shortPayload.writeBool(true);  // 5 bytes used of 8
  shortPayload.readBool();
  // The bool ends at byte 5 and the earlier int keeps bytes up to 8 readable. The three bytes left
  // are fewer than a tag needs.
  EXPECT_THROW(shortPayload.readDouble(), CDataPack::Error);
}

TEST(CDataPack, ReadsStopAtTheWrittenDataNotTheCapacity) {
  // Leave values on the heap that a pack of the same size may be given back.
  {
    std::unique_ptr<unsigned char[]> stale(new unsigned char[64]);
    for (int at = 0; at < 64; at += 8) {
      // Each eight bytes form a valid tagged int, so a read bounded by the capacity could succeed
      // here instead of throwing.
      const int32_t tag = CDataPack::VT_INT, value = 7;
      std::memcpy(stale.get() + at, &tag, 4);
      std::memcpy(stale.get() + at + 4, &value, 4);
    }
  }
  CDataPack p(64);
  EXPECT_THROW(p.readInt(), CDataPack::Error);  // nothing written yet
  p.writeInt(1);
  p.writeInt(2);
  EXPECT_EQ(p.readInt(), 1);
  EXPECT_EQ(p.readInt(), 2);
  EXPECT_THROW(p.readInt(), CDataPack::Error);
  EXPECT_EQ(p.capacity(), 64);

  // After a reset the earlier values are still written data, and nothing beyond them.
  p.reset();
  // Overwrites only the first eight bytes; the 2 written earlier still lies at byte 8 and is read
  // next.
  p.writeInt(3);
  EXPECT_EQ(p.readInt(), 3);
  EXPECT_EQ(p.readInt(), 2);
  EXPECT_THROW(p.readInt(), CDataPack::Error);

  // A copy keeps the same bound.
  CDataPack copy(p);
  // The copy took over a read position at the end of the data, so it has to be rewound first.
  copy.reset();
  EXPECT_EQ(copy.readInt(), 3);
  EXPECT_EQ(copy.readInt(), 2);
  EXPECT_THROW(copy.readInt(), CDataPack::Error);
  CDataPack assigned;
  assigned = p;
  assigned.reset();
  assigned.readInt();
  assigned.readInt();
  EXPECT_THROW(assigned.readBool(), CDataPack::Error);
}

TEST(CDataPack, MixedValuesRoundTrip) {
  CDataPack p;
  int local = 0;
  p.writeBool(true);
  p.writeShort(-12345);
  p.writeInt(-7);
  p.writeLong(-2000000000L);
  p.writeDWord(0xFFFFFFFFul);
  p.writeFloat(1.5f);
  p.writeDouble(-2.25);
  p.writeString("房间");
  // Three characters but four UTF-16 units, as the middle one needs a surrogate pair.
  p.writeWString(L"a\U0001F600中");
  p.writePointer(&local);
  EXPECT_TRUE(p.readBool());
  EXPECT_EQ(p.readShort(), -12345);
  EXPECT_EQ(p.readInt(), -7);
  EXPECT_EQ(p.readLong(), -2000000000L);
  EXPECT_EQ(p.readDWord(), 0xFFFFFFFFul);
  EXPECT_EQ(p.readFloat(), 1.5f);
  EXPECT_EQ(p.readDouble(), -2.25);
  EXPECT_EQ(p.readString(), "房间");
  EXPECT_EQ(p.readWString(), L"a\U0001F600中");
  EXPECT_EQ(p.readPointer(), &local);
  // Each read consumed exactly what its write had added, so both positions meet at the end.
  EXPECT_EQ(p.readPosition(), p.size());
}

// Two values of 4 + 4 bytes: the payload stays at four bytes even where a long has eight.
TEST(CDataPack, LongAndDWordTakeFourBytes) {
  CDataPack p;
  p.writeLong(1);
  p.writeDWord(2);
  EXPECT_EQ(p.size(), 16);
}

TEST(CDataPack, WideStringIsUtf16WithSurrogates) {
  CDataPack p;
  p.writeWString(L"\U0001F600");
  // short(2) then tag 8 with two code units
  ASSERT_EQ(p.size(), 6 + 4 + 4);
  int16_t units;
  std::memcpy(&units, p.data() + 4, 2);
  EXPECT_EQ(units, 2);
  int32_t tag;
  std::memcpy(&tag, p.data() + 6, 4);
  EXPECT_EQ(tag, 8);
  uint16_t hi, lo;
  std::memcpy(&hi, p.data() + 10, 2);
  std::memcpy(&lo, p.data() + 12, 2);
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
  // ten, 0x200, to 0xDC00.
  EXPECT_EQ(hi, 0xD83D);
  EXPECT_EQ(lo, 0xDE00);
}

TEST(CDataPack, PointerUsesTagNineAndEightBytes) {
  CDataPack p;
  int target = 0;
  p.writePointer(&target);
  ASSERT_EQ(p.size(), 12);
  int32_t tag;
  std::memcpy(&tag, p.data(), 4);
  EXPECT_EQ(tag, 9);
  // Only the tag can tell the two apart here, so this shows that the size alone does not decide.
  EXPECT_THROW(p.readDouble(), CDataPack::Error);  // same payload size, other tag
  p.reset();
  p.writePointer(nullptr);
  EXPECT_EQ(p.readPointer(), nullptr);
}

TEST(CDataPack, ResetReadsAgainAndReusesBuffer) {
  CDataPack p;
  p.writeInt(42);
  p.writeString("hello");
  // In the second round the used length is already 0, so the written end has to survive a reset
  // with nothing newly written.
  for (int round = 0; round < 2; ++round) {
    p.reset();
    // reset clears the used length but a reader still sees the bytes written before
    EXPECT_EQ(p.readInt(), 42);
    EXPECT_EQ(p.readString(), "hello");
  }
  const int capacity = p.capacity();
  const unsigned char* buffer = p.data();
  p.reset();
  // Six bytes fit into the kept buffer, so neither its address nor its capacity may change.
  p.writeShort(3);
  EXPECT_EQ(p.capacity(), capacity);
  EXPECT_EQ(p.data(), buffer);
  EXPECT_EQ(p.readShort(), 3);
}

TEST(CDataPack, CopiesKeepTheirOwnReadPosition) {
  CDataPack source;
  source.writeInt(1);
  source.writeInt(2);
  source.writeInt(3);
  EXPECT_EQ(source.readInt(), 1);
  // Copied after one read, so the copy starts at the second int and its reads do not move the
  // source.
  CDataPack copy(source);
  EXPECT_EQ(copy.readPosition(), source.readPosition());
  EXPECT_EQ(copy.capacity(), source.capacity());
  EXPECT_EQ(copy.readInt(), 2);
  EXPECT_EQ(copy.readInt(), 3);
  EXPECT_EQ(source.readInt(), 2);
  CDataPack assigned;
  assigned.writeString("other");
  assigned = source;
  EXPECT_EQ(assigned.readInt(), 3);
  EXPECT_EQ(source.readInt(), 3);
  CDataPack& self = assigned;
  // Assigned through a reference to itself; the contents must survive.
  assigned = self;
  EXPECT_EQ(assigned.size(), source.size());
  // Equal contents in separate buffers; a shared one would be freed twice.
  EXPECT_NE(assigned.data(), source.data());
}

}  // namespace

TEST(CDataPack, ReserveKeepsWhatWasWrittenAndAvoidsGrowth) {
  CDataPack p;
  p.writeInt(7);
  p.reserve(1000);
  EXPECT_EQ(p.capacity(), 1000);
  const unsigned char* before = p.data();
  // Fifty doubles of 12 bytes and the first int of 8 come to 608 bytes, well within the reserved
  // 1000.
  for (int i = 0; i < 50; ++i) p.writeDouble(i);
  EXPECT_EQ(p.data(), before);
  EXPECT_EQ(p.readInt(), 7);
  EXPECT_EQ(p.readDouble(), 0.0);
  p.reserve(10);  // never shrinks
  EXPECT_EQ(p.capacity(), 1000);
}

TEST(CDataPack, GrowthAfterResetKeepsTheBytesWrittenBefore) {
  CDataPack p;
  p.writeInt(1);
  p.writeInt(2);
  p.reset();
  // The string needs 110 bytes against a capacity of 24, so the buffer is replaced while the used
  // length is smaller than the written end.
  p.writeString(std::string(100, 's'));  // grows past the old buffer
  p.reset();
  EXPECT_EQ(p.readString(), std::string(100, 's'));
}

// Every short length (copied by fixed-size moves) and a few longer ones, each read back
// both with written bytes behind it and as the very last value, with its exact layout.
TEST(CDataPack, StringsOfEveryShortLengthKeepTheirBytes) {
  for (size_t len = 0; len <= 40; ++len) {
    SCOPED_TRACE(len);
    std::string text;
    for (size_t i = 0; i < len; ++i) text.push_back(char(0x80 + 7 * i));  // GBK-like high bytes, 0x00 among them
    CDataPack p;
    p.writeString(text);
    p.writeInt(-1);
    p.writeString(text);
    // Each string takes 10 + len bytes and the int between them 8.
    ASSERT_EQ(p.size(), int(2 * (10 + len) + 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data()) + 10, len), text);
    // The second text starts after the first string (10 + len), the int (8) and its own ten bytes
    // of length and tags: 28 + len.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data()) + 28 + len, len), text);
    int32_t tag;
    // The int's tag directly follows the first text, so a copy that ran past the text's end would
    // show here.
    std::memcpy(&tag, p.data() + 10 + len, 4);
    EXPECT_EQ(tag, CDataPack::VT_INT);
    EXPECT_EQ(p.readString(), text);
    EXPECT_EQ(p.readInt(), -1);
    const std::string last = p.readString();
    EXPECT_EQ(last, text);
    EXPECT_EQ(last.size(), len);
    EXPECT_EQ(p.readPosition(), p.size());
    EXPECT_THROW(p.readString(), CDataPack::Error);
    // A buffer that ends with the string: nothing past it is touched.
    CDataPack exact(int(10 + len));
    exact.writeString(text);
    EXPECT_EQ(exact.capacity(), int(10 + len));
    EXPECT_EQ(exact.readString(), text);
  }
}
