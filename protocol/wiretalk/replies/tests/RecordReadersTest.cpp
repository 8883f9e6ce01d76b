/*
 * Feeds hand-built text, blobs and frames to the wiretalk record readers and checks what they
 * store, return and leave untouched. FrameBuilder supplies the input: table tests take its bare
 * body, while user and room records go through a complete frame wrapped in a BinaryReadStream.
 * Some targets start with marker values, so an unwritten field can be told from a written zero.
 * Success is 1 for readTableBlock but 0 for the stream readers, which return -1 on failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wiretalk/replies/RecordReaders.h"
#include "wiretalk/testing/FrameBuilder.h"

namespace {

using ac::testing::FrameBuilder;

struct BracketCase {
  const char* text;
  int limit;
  int groups;
  std::vector<int> second;  // expected second values (first `groups`)
  std::vector<int> first;   // expected first values; -7 marks untouched
};

class BracketList : public ::testing::TestWithParam<BracketCase> {};

TEST_P(BracketList, Parses) {
  const BracketCase& c = GetParam();
  int16_t second[8];
  int32_t first[8];
  for (auto& v : second) v = -7;
  for (auto& v : first) v = -7;
  EXPECT_EQ(ac::parseBracketList(c.text, second, first, c.limit), c.groups);
  // The loops run over the expected values, so a row with empty lists checks the group count
  // alone.
  for (size_t i = 0; i < c.second.size(); ++i) EXPECT_EQ(second[i], c.second[i]) << "second " << i;
  for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(first[i], c.first[i]) << "first " << i;
}

// A lone number goes to second: [12] leaves first at -7. An empty second is 0 in the opening group
// ([5,]) but repeats the preceding value later, so [5,12][7,] gives 12 and 12. An empty [] counts
// as a group yet writes nothing. One group over the limit, or an unclosed bracket, yields 0 and
// not a partial count.
INSTANTIATE_TEST_SUITE_P(Cases, BracketList,
                         ::testing::Values(BracketCase{"[5,12][7,30]", 8, 2, {12, 30}, {5, 7}},
                                           BracketCase{"[12][30]", 8, 2, {12, 30}, {-7, -7}},
                                           BracketCase{"[5,][7,30]", 8, 2, {0, 30}, {5, 7}},
                                           BracketCase{"[5,12][7,]", 8, 2, {12, 12}, {5, 7}},
                                           BracketCase{"[5,12", 8, 0, {}, {}}, BracketCase{"[1][2][3]", 2, 0, {}, {}},
                                           BracketCase{"[1][2]", 2, 2, {1, 2}, {}},
                                           BracketCase{"[][4]", 8, 2, {-7, 4}, {}}, BracketCase{"", 8, 0, {}, {}},
                                           BracketCase{"5,12", 8, 0, {}, {}},
                                           BracketCase{" x[ -3 , +9 ]", 8, 1, {9}, {-3}},
                                           // longer than the work buffers: refused, nothing overrun
                                           BracketCase{"[12345678901234567890,1]", 8, 0, {}, {}}));

TEST(BracketListLimits, LongGroupIsRefused) {
  std::string text = "[" + std::string(300, '1') + "]";
  int16_t second[2] = {};
  EXPECT_EQ(ac::parseBracketList(text.c_str(), second, nullptr, 2), 0);
  EXPECT_EQ(ac::parseBracketList(nullptr, second, nullptr, 2), 0);
}

// Two zero bytes stand before the row count, and the reader does not take them for it. The number
// of cells is not checked against rows times cols, which lets the failure test declare more cells
// than it supplies.
std::string tableBlob(int rows, int cols, const std::vector<std::string>& cells) {
  FrameBuilder b;
  b.u16(rows).u16(cols);
  for (const auto& c : cells) b.str(c);
  return std::string(2, '\0') + b.body();
}

// capacity counts the terminator: "abc" fits in 4 and is refused at 3. text is compared just when
// found is true.
struct CellCase {
  int row, column, capacity;
  bool found;
  const char* text;
};

TEST(TableBlock, CellLookups) {
  const std::string blob = tableBlob(1, 3, {"x", "abc", "123456789"});
  ac::ReplyTable table;
  ASSERT_EQ(ac::readTableBlock(table, blob.data(), int(blob.size())), 1);
  EXPECT_EQ(table.rows(), 1);
  EXPECT_EQ(table.columns(), 3);
  const CellCase cases[] = {
      {0, 1, 4, true, "abc"},     {0, 1, 3, false, nullptr},  {0, 0, 2, true, "x"},
      {1, 0, 10, false, nullptr}, {0, 3, 10, false, nullptr}, {-1, 0, 10, false, nullptr},
  };
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ac::getCellText(table, c.row, c.column, out, c.capacity), c.found) << c.row << "," << c.column;
    if (c.found) {
      EXPECT_STREQ(out, c.text);
    }
  }
  int value = 0;
  EXPECT_TRUE(ac::getCellInt(table, 0, 2, &value));
  EXPECT_EQ(value, 123456789);
}

// Nine digits were accepted above; ten characters are refused and value keeps its 5. The second
// cell shows that a leading space is skipped and parsing stops at the x, giving -42.
TEST(TableBlock, IntegerCellOfTenCharactersIsMissing) {
  const std::string blob = tableBlob(1, 2, {"1234567890", " -42x"});
  ac::ReplyTable table;
  ASSERT_EQ(ac::readTableBlock(table, blob.data(), int(blob.size())), 1);
  int value = 5;
  EXPECT_FALSE(ac::getCellInt(table, 0, 0, &value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(ac::getCellInt(table, 0, 1, &value));
  EXPECT_EQ(value, -42);
}

struct BlockFailure {
  const char* name;
  std::string blob;
  const char* trace;
};

// The two shortest blobs end before a full two-byte row count, so both give the row trace. The
// other two declare 4 and 900,000,000 cells while holding 3 and 1, and must stop at the end of the
// data.
TEST(TableBlock, MalformedBlocksFail) {
  std::string truncated = tableBlob(2, 2, {"a", "b", "c"});
  std::string huge = tableBlob(30000, 30000, {"a"});
  const BlockFailure cases[] = {
      {"no row count", std::string(2, '\0'), "read row num error"},
      {"no column count", std::string(2, '\0') + std::string(1, '\0'), "read row num error"},
      {"missing cell", truncated, "read ptr error"},
      {"count beyond the blob", huge, "read ptr error"},
  };
  for (const auto& c : cases) {
    ac::ReplyTable table;
    const char* why = nullptr;
    EXPECT_EQ(ac::readTableBlock(table, c.blob.data(), int(c.blob.size()), &why), 0) << c.name;
    EXPECT_STREQ(why, c.trace) << c.name;
    EXPECT_EQ(ac::getCellText(table, 0, 0, nullptr, 0), false);
  }
}

// Writes the fields in wire order, which is not letter order: G comes after K, just before the
// flag. With flag 1 the reader expects an extension, which the caller appends. The 80 b's exceed
// the 64 that textB keeps.
FrameBuilder userFields(int flag) {
  FrameBuilder b;
  b.u32(77).str("A").str(std::string(80, 'b')).str("C").str("D").str("E").str("F").u32(150).u8(9);
  b.str("H").str("I").str("J").str("K").u8(4).str("G").u8(flag);
  return b;
}

struct UserCase {
  const char* name;
  FrameBuilder body;
  bool withList;
  int result;
  int byteC;
  std::vector<int> list;
};

// The extension is a byte for byteC, a count byte and that many 16-bit values. With 80 values and
// room for 76, the reader stores 76 and still consumes the last four, leaving the stream at its
// end. A null list or a missing value fails the record.
TEST(UserRecordReader, Cases) {
  FrameBuilder ext = userFields(1);
  ext.u8(3).u8(2).u16(500).u16(600);
  FrameBuilder over = userFields(1);
  over.u8(1).u8(80);
  for (int i = 0; i < 80; ++i) over.u16(i);
  FrameBuilder shortList = userFields(1);
  shortList.u8(1).u8(2).u16(1);
  std::vector<UserCase> cases;
  cases.push_back({"no extension", userFields(0), true, 0, 0xEE, {}});
  cases.push_back({"extension", ext, true, 0, 3, {500, 600}});
  cases.push_back({"extension without list", ext, false, -1, 0, {}});
  cases.push_back({"extension beyond the array", over, true, 0, 1, std::vector<int>{0, 1, 2}});
  cases.push_back({"truncated extension", shortList, true, -1, 0, {}});
  for (auto& c : cases) {
    auto frame = c.body.frame();
    ac::BinaryReadStream in(frame.data(), uint32_t(frame.size()));
    UserRecord r{};
    // 0xEE survives when the flag is 0, which shows that byteC is left alone without an extension.
    r.byteC = 0xEE;
    uint16_t list[76];
    std::memset(list, 0, sizeof list);
    r.list = c.withList ? list : nullptr;
    EXPECT_EQ(ac::readUserRecord(in, &r, 76, nullptr), c.result) << c.name;
    if (c.result != 0) continue;
    EXPECT_EQ(r.idx, 77) << c.name;
    EXPECT_EQ(r.userValue, 150);
    EXPECT_EQ(std::string(r.textB), std::string(64, 'b')) << "the whole wire size kept and terminated";
    EXPECT_STREQ(r.textG, "G");
    EXPECT_EQ(r.byteB, 4);
    EXPECT_EQ(r.byteC, c.byteC) << c.name;
    if (c.byteC == 0xEE) {
      EXPECT_EQ(r.listCount, 0) << c.name;
    }
    for (size_t i = 0; i < c.list.size(); ++i) EXPECT_EQ(list[i], c.list[i]) << c.name;
    if (std::string(c.name) == "extension beyond the array") {
      EXPECT_EQ(r.listCount, 76);
      EXPECT_EQ(list[75], 75);
      EXPECT_TRUE(in.AtEnd());
    }
  }
}

// The two forms carry their fields in different orders. max is the last byte before ip2 when
// creating, but follows the room id in the list form, which has no player id and leaves that field
// 0. A 30-character name is cut to 21.
TEST(RoomEntryReaders, BothWireForms) {
  FrameBuilder create;
  create.u32(5).u32(9).str("1.2.3.4").u16(80).str(std::string(30, 'n')).u8(1).u8(2).u8(3).u8(4).str("5.6.7.8");
  auto f1 = create.frame();
  ac::BinaryReadStream in1(f1.data(), uint32_t(f1.size()));
  RoomEntryRecord a{};
  ASSERT_EQ(ac::readCreateRoomEntry(in1, &a), 0);
  EXPECT_EQ(a.playerId, 5);
  EXPECT_EQ(a.roomId, 9);
  EXPECT_STREQ(a.ip, "1.2.3.4");
  EXPECT_EQ(std::string(a.name), std::string(21, 'n'));
  EXPECT_EQ(a.max, 4);
  EXPECT_EQ(a.valid, 1);
  EXPECT_STREQ(a.ip2, "5.6.7.8");

  FrameBuilder list;
  list.u32(9).u8(4).str("1.2.3.4").u16(80).str("room").u8(1).u8(2).u8(3).u8(0).str("ip2");
  auto f2 = list.frame();
  ac::BinaryReadStream in2(f2.data(), uint32_t(f2.size()));
  RoomEntryRecord b{};
  ASSERT_EQ(ac::readRoomListEntry(in2, &b), 0);
  EXPECT_EQ(b.playerId, 0);
  EXPECT_EQ(b.max, 4);
  EXPECT_EQ(b.valid, 0);
  EXPECT_STREQ(b.name, "room");

  // Dropping two bytes cuts into the last string, so the trace has to name ip2.
  auto f3 = list.frame();
  f3.resize(f3.size() - 2);
  ac::BinaryReadStream in3(f3.data(), uint32_t(f3.size()));
  const char* why = nullptr;
  EXPECT_EQ(ac::readRoomListEntry(in3, &b, &why), -1);
  EXPECT_STREQ(why, "read create room ip2 is error");
}

}  // namespace
