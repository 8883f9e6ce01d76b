/*
 * Tests the name rules of the package code: lexical normalising, case folding, the check for names
 * that stay inside the package, and splitting into folder and base name. The functions are called
 * on plain strings, with no package involved.
 */
#include <gtest/gtest.h>

#include "bundlezip/PkgName.h"

namespace {

struct NormCase {
  const char* in;
  const char* out;
};

TEST(PkgName, NormaliseFollowsGenericLexicalRules) {
  // In "a/../../b" the first ".." removes "a"; the second has nothing left to remove and stays,
  // giving "../b".
  const NormCase cases[] = {
      {"a/b/c.png", "a/b/c.png"},
      {"a\\b\\c.png", "a/b/c.png"},
      {"./a/./b", "a/b"},
      {"a//b", "a/b"},
      {"a/x/../b", "a/b"},
      {"a/../../b", "../b"},
      {"../a", "../a"},
      {"/a/b", "/a/b"},
      {"a/b/", "a/b/"},
      {"a/..", ""},
      {".", ""},
      // 0x5C as the second byte of a double-byte character is not a separator
      {"\x81\x5C/x", "\x81\x5C/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Bundle::normalisePath(c.in), c.out) << c.in;
}

TEST(PkgName, FoldCaseLowersOnlySingleByteLetters) {
  EXPECT_EQ(Bundle::foldCase("A/B/C.PNG"), "a/b/c.png");
  // 0x81 0x41 is one GBK character; its second byte is not the letter A
  EXPECT_EQ(Bundle::foldCase("\x81\x41Z"), "\x81\x41z");
}

TEST(PkgName, SafeNamesStayInsideThePackage) {
  struct Case {
    std::string name;
    bool safe;
  };
  // "a/../x" is refused although it would normalise to "x", while "a..b/c" passes because its dots
  // are part of a longer name. The explicit length 3 keeps the zero byte in the string.
  const Case cases[] = {
      {"a/b/c.png", true},
      {"c.png", true},
      {"a/./b", true},
      {"a/b/", true},
      {"..", false},
      {"../x", false},
      {"a/../x", false},
      {"a\\..\\x", false},
      {"/etc/passwd", false},
      {"\\x", false},
      {"C:/x", false},
      {"c:\\x", false},
      {"", false},
      {std::string("a\0b", 3), false},
      {"a..b/c", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Bundle::isSafeMemberName(c.name), c.safe) << c.name;
}

TEST(PkgName, SplitKeepsTrailingSlashOnPath) {
  std::string path, base;
  Bundle::splitName("a/b/c.png", path, base);
  EXPECT_EQ(path, "a/b/");
  EXPECT_EQ(base, "c.png");
  // Without a slash, the path must come back empty and not keep "a/b/" from the call before.
  Bundle::splitName("c.png", path, base);
  EXPECT_EQ(path, "");
  EXPECT_EQ(base, "c.png");
}

}  // namespace
