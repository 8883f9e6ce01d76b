/*
 * Checks that conversions between GBK, UTF-8, wide strings and CEGUI strings agree, and that
 * formatting cuts long results. CUtility and CCiCoreCEGUIStringHelp are compared on the same
 * inputs, so the two interfaces can't drift apart. The narrow Chinese literals need a GBK
 * execution character set, while the u8 literals are UTF-8 regardless.
 */
#include "stagecore/CUtility.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Ci::CCiCoreCEGUIStringHelp;
using Ci::CUtility;

TEST(GuiStringTest, GreetingThereAndBack) {
  const std::string gbk = "你好";  // GBK in the binary
  // Stops the test at once if the literal was not built as GBK, since the checks below would then
  // fail for a misleading reason.
  ASSERT_EQ(gbk, "\xC4\xE3\xBA\xC3");
  CEGUI::String s = CUtility::mbc2CeguiString(gbk);
  // Four GBK bytes become two code points, so length() counts characters, not bytes.
  ASSERT_EQ(s.length(), 2u);
  EXPECT_EQ(s[0], 0x4F60u);
  EXPECT_EQ(s[1], 0x597Du);
  EXPECT_EQ(CUtility::CeguiString2mbc(s), gbk);
  EXPECT_EQ(CUtility::CeguiString2wc(s), L"\u4f60\u597d");
  EXPECT_EQ(CUtility::CeguiString2utf(s), std::string(u8"你好"));
  EXPECT_EQ(CCiCoreCEGUIStringHelp::from_mbc(gbk.c_str()), s);
  EXPECT_EQ(CCiCoreCEGUIStringHelp::to_mbc(s), gbk);
}

TEST(GuiStringTest, ConversionsAgree) {
  struct Case {
    CEGUI::String got;
    CEGUI::String want;
  } cases[] = {
      {CUtility::wc2CeguiString(L"\u4f60\u597d"), CUtility::mbc2CeguiString("你好")},
      {CCiCoreCEGUIStringHelp::from_wstr(std::wstring(L"abc")), "abc"},
      {CUtility::utf2CeguiString(std::string(u8"你好")), CUtility::mbc2CeguiString("你好")},
      {CCiCoreCEGUIStringHelp::from_utf8(u8"x"), "x"},
      {CUtility::mbc2CeguiString(""), ""},
      {CUtility::mbc2CeguiString(static_cast<const char*>(nullptr)), ""},
      {CUtility::fmtAsCeguiString("%d/%d", 3, 10), "3/10"},
      {CCiCoreCEGUIStringHelp::format("%s%d", "你", 1), CUtility::mbc2CeguiString("你1")},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
  // GBK taken as UTF-8 does not give the greeting back.
  EXPECT_NE(CUtility::utf2CeguiString("你好"), CUtility::mbc2CeguiString("你好"));
}

// The input is ASCII, one byte per character, so length() can stand for the byte count: 2000 go in
// and 1023 remain.
TEST(GuiStringTest, FormattingKeeps1023Bytes) {
  const std::string longText(2000, 'a');
  CEGUI::String s = CUtility::fmtAsCeguiString("%s", longText.c_str());
  EXPECT_EQ(s.length(), 1023u);
  EXPECT_EQ(CCiCoreCEGUIStringHelp::format("%s", longText.c_str()).length(), 1023u);
}

}  // namespace
