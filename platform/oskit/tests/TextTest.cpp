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

}  // namespace
