/*
 * Checks the text helpers: URL encoding into a fixed buffer, cutting GBK text to a byte limit, and
 * conversion between GBK, UTF-8 and wide strings. Functions that fill a caller's buffer are tested
 * for what they write and for the bytes they must not touch. The conversions into strings clear
 * their output on unusable input, whereas the one into a raw buffer leaves it as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "basekit/CUtility.h"

namespace {

using Co::CUtility;

// The room includes the terminating zero.
struct UrlCase {
  const char* name;
  std::string src;
  int room;
  const char* expected;  // null when the encoding must fail
};

TEST(CUtilityUrlEncode, Cases) {
  // An encoded byte needs three places plus the terminator: "ab-" becomes five characters, so room
  // 6 is enough and room 5 fails with 0. Running out of room on kept bytes is no failure: "abcdef"
  // in room 4 gives "abc".
  const UrlCase cases[] = {
      {"blank and hyphen", "a b-c", 10, "a%20b%2Dc"},
      {"address keeps : / =", "http://h/p?x=1", 64, "http://h/p%3Fx=1"},
      {"kept set", "AZaz09:/=._", 32, "AZaz09:/=._"},
      {"tilde and high bytes", std::string("~\xC4\xE3", 3), 16, "%7E%C4%E3"},
      {"no room for a first encoded byte", "-abc", 3, nullptr},
      {"encoded byte must leave room for the terminator", "ab-", 5, nullptr},
      {"encoded byte fits exactly", "ab-", 6, "ab%2D"},
      {"kept bytes cut at room minus one", "abcdef", 4, "abc"},
      {"zero byte is encoded", std::string("a\0b", 3), 16, "a%00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char dst[64];
    // The filler makes any write past the given room visible in the loop at the end.
    std::memset(dst, 'Z', sizeof dst);
    const int n = CUtility::urlEncode(c.src.data(), static_cast<int>(c.src.size()), dst, c.room);
    if (c.expected == nullptr) {
      EXPECT_EQ(n, 0);
      EXPECT_LT(strnlen(dst, sizeof dst), static_cast<size_t>(c.room)) << "a failed encoding is still terminated";
    } else {
      EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
      EXPECT_STREQ(dst, c.expected);
    }
    // Never a byte past the room given.
    for (int i = c.room; i < 64; ++i) ASSERT_EQ(dst[i], 'Z') << i;
  }
}

TEST(CUtilityUrlEncode, UnusableArgumentsGiveZero) {
  // Returning 0 here must also leave the buffer unwritten, unlike an encoding that fails for lack
  // of room.
  char dst[8] = "keep";
  EXPECT_EQ(CUtility::urlEncode(nullptr, 3, dst, 8), 0);
  EXPECT_EQ(CUtility::urlEncode("abc", 3, nullptr, 8), 0);
  EXPECT_EQ(CUtility::urlEncode("abc", 0, dst, 8), 0);
  EXPECT_EQ(CUtility::urlEncode("abc", 3, dst, 0), 0);
  EXPECT_STREQ(dst, "keep");
}

// All of start, count and dots are in bytes, not characters.
struct DivideCase {
  const char* name;
  std::string text;
  int start, count, dots;
  std::string expected;
};

TEST(CUtilityDivideString, Cases) {
  const std::string seven = "一二三四五六七";  // 14 bytes of GBK
  // Guards the byte limits below: the same seven characters in UTF-8 would take 21 bytes.
  ASSERT_EQ(seven.size(), 14u);
  // Text longer than count is cut to count minus dots. Seven GBK characters are 14 bytes, over 13,
  // so 10 bytes or five characters stay; with count 12 the 9 bytes left hold only four whole
  // characters. A lone lead byte at the end is dropped and replaced by dots even though the text
  // is within the limit.
  const DivideCase cases[] = {
      {"17 letters cut to 10 and dots", "abcdefghijklmnopq", 0, 13, 3, "abcdefghij..."},
      {"13 letters whole", "abcdefghijklm", 0, 13, 3, "abcdefghijklm"},
      {"seven GBK characters", seven, 0, 13, 3, "一二三四五..."},
      {"limit inside a character leaves it out", seven, 0, 12, 3, "一二三四..."},
      {"start inside the text", "xxabcdefghijklmnopq", 2, 13, 3, "abcdefghij..."},
      {"short text from start", "abcdef", 2, 13, 3, "cdef"},
      {"start past the end", "abc", 9, 13, 3, ""},
      {"no dots", "abcdefghijklmnopq", 0, 5, 0, "abcde"},
      {"dots bounded by count", "abcdefghij", 0, 2, 5, ".."},
      {"lead byte at the very end", std::string("ab\xC4", 3), 0, 13, 3, "ab..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CUtility::divideString(c.text, c.start, c.count, c.dots), c.expected);
  }
}

TEST(CUtilityConvert, RoundTripsChineseText) {
  const std::string gbk = "房间不存在！abc";
  const char* utf8 = reinterpret_cast<const char*>(u8"房间不存在！abc");
  std::string s;
  std::wstring w;
  // The same two variables are reused throughout, so each conversion must replace what the one
  // before left there.
  CUtility::mbc2utf(gbk.c_str(), s);
  EXPECT_EQ(s, utf8);
  CUtility::utf2mbc(utf8, s);
  EXPECT_EQ(s, gbk);
  CUtility::utf2wc(utf8, w);
  EXPECT_EQ(w, L"房间不存在！abc");
  CUtility::mbc2wc(gbk.c_str(), w);
  EXPECT_EQ(w, L"房间不存在！abc");
  CUtility::wc2mbc(w.c_str(), s);
  EXPECT_EQ(s, gbk);
  CUtility::wc2utf(w.c_str(), s);
  EXPECT_EQ(s, utf8);
}

TEST(CUtilityConvert, NullEmptyAndInvalidInputClearTheOutput) {
  std::string s = "stale";
  std::wstring w = L"stale";
  CUtility::mbc2wc(nullptr, w);
  EXPECT_TRUE(w.empty());
  // Set again before each call, because the previous one has just emptied it.
  w = L"stale";
  CUtility::mbc2wc("", w);
  EXPECT_TRUE(w.empty());
  CUtility::wc2mbc(nullptr, s);
  EXPECT_TRUE(s.empty());
  s = "stale";
  CUtility::wc2utf(L"", s);
  EXPECT_TRUE(s.empty());
  s = "stale";
  CUtility::mbc2utf(nullptr, s);
  EXPECT_TRUE(s.empty());
  s = "stale";
  // The valid "ok" in front is not kept: one bad byte discards the whole result.
  CUtility::utf2mbc("ok\xFF\xFE", s);
  EXPECT_TRUE(s.empty());
  w = L"stale";
  // C3 opens a two-byte sequence, but 28 cannot continue it.
  CUtility::utf2wc("\xC3\x28", w);
  EXPECT_TRUE(w.empty());
}

TEST(CUtilityConvert, UnmappableWideCharactersBecomeQuestionMarks) {
  std::string s;
  // The emoji has no GBK form and is replaced by a single mark, while its neighbours survive.
  CUtility::wc2mbc(L"a\U0001F600b", s);
  EXPECT_EQ(s, "a?b");
}

TEST(CUtilityUtf2sz, StaysInsideTheBuffer) {
  const char* utf8 = reinterpret_cast<const char*>(u8"你好ab");
  char buf[16];

  std::memset(buf, 'Z', sizeof buf);
  // In GBK the result takes 6 bytes and a terminator, well inside the 16 given.
  CUtility::utf2sz(utf8, buf, sizeof buf);
  EXPECT_STREQ(buf, "你好ab");

  // Room for 4 bytes: one character and the terminator; the second one would be split.
  std::memset(buf, 'Z', sizeof buf);
  CUtility::utf2sz(utf8, buf, 4);
  EXPECT_STREQ(buf, "你");
  EXPECT_EQ(buf[4], 'Z');

  std::memset(buf, 'Z', sizeof buf);
  // Room for the terminator alone gives an empty string.
  CUtility::utf2sz(utf8, buf, 1);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], 'Z');
}

TEST(CUtilityUtf2sz, LeavesTheBufferAloneForUnusableInput) {
  char buf[8] = "keep";
  CUtility::utf2sz(nullptr, buf, sizeof buf);
  // An empty text does not even write a terminator.
  CUtility::utf2sz("", buf, sizeof buf);
  CUtility::utf2sz("\xFF", buf, sizeof buf);
  CUtility::utf2sz("abc", buf, 0);
  CUtility::utf2sz("abc", nullptr, 8);
  EXPECT_STREQ(buf, "keep");
}

}  // namespace
