// Pinyin initials of GBK text.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vela_forms/core/ABConverter.h"

namespace {

// The converter takes C strings, so the text is copied into a writable buffer and given its
// closing zero. The answer is read up to its first zero, and the X fill keeps a missing terminator
// from looking like a short answer.
std::string initials(const std::string& text) {
  // Exactly the text's length plus one, so a write past the end shows under ASan.
  std::vector<char> out(text.size() + 1, 'X');
  std::vector<char> in(text.begin(), text.end());
  in.push_back(0);
  CABConverter().convert(in.data(), out.data());
  return std::string(out.data());
}

// A double-byte pair gives one letter: the ten bytes of the range edges give the five characters
// aabz?. The control pair is split into two literals because \x01a would be read as one longer
// escape.
TEST(ABConverter, OneTableOfInitials) {
  const struct {
    const char* what;
    std::string text;
    std::string initials;
  } cases[] = {
      {"letters and a range", "Abc中", "abcz"},
      {"single list, then range", "学习", "xx"},
      {"full-width comma", "，", "?"},
      {"tilde takes the next byte", "~a", "?"},
      {"lone 0xA1 at the end", "\xA1", "?"},
      {"lone 0xC4 at the end", "\xC4", "m"},
      {"other printable bytes", "1+ }", "1+ }"},
      {"hole between s and t", "\xCB\xF5", "?"},
      {"hole between x and y", "\xD1\xA0", "?"},
      {"single list in the s-t hole", "索", "s"},
      {"range edges", "\xB0\xA1\xB0\xC4\xB0\xC5\xD7\xF9\xD7\xFA", "aabz?"},
      {"control byte pairs",
       "\x01"
       "a",
       "?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(initials(c.text), c.initials) << c.what;
}

TEST(ABConverter, SinglesAreCheckedInOrderAfterTheRanges) {
  EXPECT_EQ(CABConverter::initialOf(0xB0A1), 'a');
  const char* singles = "飚浒崛雳靓蚯蚓衢索豚炫血讯寻迅枭学雪弈";
  EXPECT_EQ(initials(singles), "bhjllqqqstxxxxxxxxy");
}

}  // namespace
