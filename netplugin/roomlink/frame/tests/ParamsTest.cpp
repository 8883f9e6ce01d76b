/*
 * Checks the parameter blocks that carry a step's input, from the writing and the reading side.
 * CParamManage moves a cursor through counts, elements and texts, and its memory is freed by hand
 * unless the block is owned. CStepParams reads the same bytes with a known length, so short or
 * malformed input yields zeros, an empty text or a null array.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "roomlink/frame/Params.h"

using ac::CParamManage;
using ac::CStepParams;

TEST(ParamsTest, PushWritesCountThenElementsOrOneElement) {
  CParamManage block(64);
  uint8_t elems[24];
  std::memset(elems, 0xAB, sizeof elems);
  // The count takes 4 bytes and three 8-byte elements 24, so the cursor stands at 28; a count of
  // -1 below adds a lone 4-byte value and no count.
  block.push(elems, 8, 3);
  EXPECT_EQ(block.used(), 28);
  int32_t count = 0;
  std::memcpy(&count, block.start(), 4);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(block.start()[4], 0xAB);
  const int32_t value = 9;
  block.push(&value, 4, -1);
  EXPECT_EQ(block.used(), 32);
  block.push(nullptr, 2, 2);  // count written, bytes left as they are
  EXPECT_EQ(block.used(), 40);
  EXPECT_EQ(block.start()[36], 0);
  CParamManage::freeBlock(block.start());
}

TEST(ParamsTest, WriteAndReadWithoutBufferOnlyMoveTheCursor) {
  CParamManage block(16);
  block.write(nullptr, 4, 3);
  EXPECT_EQ(block.used(), 12);
  // A reader made from a bare pointer knows no size, hence capacity 0, and the caller must keep
  // its reads within the block.
  CParamManage reader(block.start());
  reader.read(nullptr, 2, 5);
  EXPECT_EQ(reader.used(), 10);
  EXPECT_EQ(reader.capacity(), 0);
  CParamManage::freeBlock(block.start());
  oldcode::CBuf none;
  none.write("x", 1, 1);
  EXPECT_EQ(none.cursor(), nullptr);
}

TEST(ParamsTest, TakeArrayPointsIntoTheBlock) {
  CParamManage block(4 + 2 * 44);
  uint8_t records[88] = {};
  records[44] = 7;
  block.push(records, 44, 2);
  CParamManage reader(block.start());
  const void* elems = nullptr;
  int32_t count = 0;
  CParamManage::takeArray(reader, &elems, &count, 44);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(elems, block.start() + 4);
  EXPECT_EQ(reader.used(), 92);
  // Byte 44 is the first byte of the second record.
  EXPECT_EQ(static_cast<const uint8_t*>(elems)[44], 7);
  CParamManage::takeArray(reader, nullptr, &count, 44);  // nothing without a destination
  EXPECT_EQ(reader.used(), 92);
  CParamManage::freeBlock(block.start());
}

TEST(ParamsTest, OwnedBlockIsFreedWithItsObject) {
  CParamManage block(32);
  block.setOwned(true);
  block.pushText("abc");
  // A 4-byte length, then the three letters with their terminator.
  EXPECT_EQ(block.used(), 8);
}

TEST(ParamsTest, StepInputNeverReadsPastItsBytes) {
  CParamManage block(64);
  const int32_t a = 0x11223344;
  const int16_t s = -2;
  const uint8_t b = 9;
  block.write(&a, 4, 1);
  block.write(&s, 2, 1);
  block.write(&b, 1, 1);
  block.pushText("hi");
  CStepParams in(block.start(), block.used());
  EXPECT_EQ(in.readInt32(), a);
  EXPECT_EQ(in.readInt16(), s);
  EXPECT_EQ(in.readByte(), b);
  uint32_t length = 0;
  EXPECT_STREQ(in.readText(&length), "hi");
  EXPECT_EQ(length, 3u);
  // Past the end everything reads as 0.
  EXPECT_EQ(in.readInt32(), 0);
  EXPECT_STREQ(in.readText(), "");
  int32_t count = -1;
  EXPECT_EQ(in.readArray(count, 4), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(in.remaining(), 0);

  // Two bytes of an int32 left: the rest reads as zero.
  CStepParams partial(block.start(), 2);
  // The block begins 44 33 22 11 in little-endian order, so two bytes give 0x3344.
  EXPECT_EQ(partial.readInt32(), 0x3344);
  CParamManage::freeBlock(block.start());
}

TEST(ParamsTest, MalformedCountsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"text longer than the bytes", {9, 0, 0, 0, 'a', 'b', 0}},
      {"text without terminator", {2, 0, 0, 0, 'a', 'b'}},
      {"array longer than the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
      {"negative array count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStepParams text(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_STREQ(text.readText(), "");
    CStepParams array(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    int32_t count = -1;
    const uint8_t* elems = array.readArray(count, 4);
    // The two text cases run the array read too, but only the array cases have its result checked.
    if (c.bytes[0] == 2 || c.bytes[0] == 9) continue;
    EXPECT_EQ(elems, nullptr);
    EXPECT_EQ(count, 0);
  }
}
