#include <gtest/gtest.h>

#include "oskit/Text.h"

namespace {

TEST(Text, ChineseLiteralCompilesToGbk) {
  const std::string s = "你好";
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xC4);
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xE3);
  EXPECT_EQ(static_cast<unsigned char>(s[2]), 0xBA);
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xC3);
}

TEST(Text, GbkUtf8WideRoundTrips) {
  const std::string gbk = "房间不存在！abc";
  const std::string utf8 = Os::gbkToUtf8(gbk);
  EXPECT_EQ(utf8, reinterpret_cast<const char*>(u8"房间不存在！abc"));
  EXPECT_EQ(Os::utf8ToGbk(utf8), gbk);
  const std::wstring wide = Os::gbkToWide(gbk);
  EXPECT_EQ(wide, L"房间不存在！abc");
  EXPECT_EQ(Os::wideToGbk(wide), gbk);
  EXPECT_EQ(Os::wideToUtf8(wide), utf8);
  EXPECT_EQ(Os::utf8ToWide(utf8), wide);
}

TEST(Text, CharacterOutsideBmpUsesSurrogatesInUtf16) {
  const std::wstring wide = L"a\U0001F600b";
  ASSERT_EQ(wide.size(), 3u);
  const std::u16string u16 = Os::wideToUtf16(wide);
  ASSERT_EQ(u16.size(), 4u);
  EXPECT_EQ(u16[1], 0xD83D);
  EXPECT_EQ(u16[2], 0xDE00);
  EXPECT_EQ(Os::utf16ToWide(u16), wide);
  EXPECT_EQ(Os::utf8ToWide(Os::wideToUtf8(wide)), wide);
}

TEST(Text, InvalidInputAndUnmappableCharacters) {
  EXPECT_TRUE(Os::utf8ToWide("\xC3\x28").empty());
  EXPECT_TRUE(Os::utf8ToGbk("ok\xFF").empty());
  // GBK has no emoji: the Windows converter's default character stands in.
  EXPECT_EQ(Os::wideToGbk(L"a\U0001F600b"), "a?b");
  std::string out = "stale";
  EXPECT_FALSE(Os::convert(Os::Encoding::Utf8, Os::Encoding::Gbk, "\xFF", out));
  EXPECT_TRUE(out.empty());
}

// A byte, then 'A': whether the byte leads a character, the first character's length, and
// what a cut after one byte keeps.
TEST(Text, GbkCharacterRule) {
  struct Case {
    unsigned char first;
    bool lead;
    std::size_t length;
    std::size_t keptByOneByteCut;
  };
  const Case cases[] = {
      {'a', false, 1, 1}, {0x80, false, 1, 1}, {0x81, true, 2, 0},
      {0xFD, true, 2, 0}, {0xFE, false, 1, 1}, {0xFF, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first));
    const std::string text{static_cast<char>(c.first), 'A'};
    EXPECT_EQ(Os::isGbkLead(c.first), c.lead);
    EXPECT_EQ(Os::isGbkLead(text[0]), c.lead);
    EXPECT_EQ(Os::gbkCharLength(text, 0), c.length);
    EXPECT_EQ(Os::cutGbk(text, 1), text.substr(0, c.keptByOneByteCut));
    EXPECT_EQ(Os::cutGbk(text, 2), text);
  }
}

TEST(Text, GbkCutsBetweenCharacters) {
  struct Case {
    std::string text;
    std::size_t maxBytes;
    std::string kept;
  };
  const Case cases[] = {
      {"abcdef", 4, "abcd"},     // ASCII: every byte is a character
      {"abcdef", 10, "abcdef"},  // shorter than the bound: whole
      {"ab中c", 3, "ab"},        // the bound falls in the middle of a character
      {"ab中c", 4, "ab中"},
      {"中文", 3, "中"},
      {"ab\x81", 3, "ab\x81"},  // a lead byte at the end stands alone
      {"", 5, ""},
      {"中", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.maxBytes));
    EXPECT_EQ(Os::cutGbk(c.text, c.maxBytes), c.kept);
  }
  const std::string mixed = "a中b";
  EXPECT_EQ(Os::gbkCharLength(mixed, 0), 1u);
  EXPECT_EQ(Os::gbkCharLength(mixed, 1), 2u);
  EXPECT_EQ(Os::gbkCharLength(mixed, 3), 1u);
  EXPECT_EQ(Os::gbkCharLength(mixed, 4), 0u);
  EXPECT_EQ(Os::gbkCharLength("a\xC4", 1), 1u);
}

}  // namespace
