/*
 * Checks how relative paths are joined to a base folder without leaving it, and how paths are
 * built from the program's own folder. A table pairs each input with its result or a refusal, and
 * the yes/no check and the resolving function must agree on every row.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "oskit/Path.h"

namespace {

struct GuardCase {
  // A std::string with an explicit length can carry a NUL byte inside the path, which a plain C
  // string would end at.
  std::string relative;
  const char* resolved;  // nullptr: refused
};

// Backslashes count as separators, and dots are special only as a whole component, so "..data" and
// "..." pass as ordinary names. Paths that come out at the base itself, such as "." or "a/..", are
// refused like those that climb above it.
const GuardCase kGuardCases[] = {
    {"song.dat", "/base/song.dat"},
    {"media/avatar/hair.mesh", "/base/media/avatar/hair.mesh"},
    {"media\\ui\\login.layout", "/base/media/ui/login.layout"},
    {"./a//b/./c", "/base/a/b/c"},
    {"dir/", "/base/dir"},
    {"..data/x..y/...", "/base/..data/x..y/..."},
    {"/etc/passwd", nullptr},
    {"\\windows\\system32", nullptr},
    {"C:\\boot.ini", nullptr},
    {"c:relative", nullptr},
    {"..", nullptr},
    {"../secret", nullptr},
    {"a/../../b", nullptr},
    {"a/..", nullptr},
    {"a\\..\\..\\b", nullptr},
    {std::string("ok\0.txt", 7), nullptr},
    {std::string("\0", 1), nullptr},
    {"", nullptr},
    {".", nullptr},
    {"./", nullptr},
};

TEST(PathGuard, TableOfRelativePaths) {
  for (const GuardCase& c : kGuardCases) {
    SCOPED_TRACE("relative: \"" + c.relative + "\" (" + std::to_string(c.relative.size()) + " bytes)");
    const auto r = Os::resolveInside("/base", c.relative);
    EXPECT_EQ(Os::isSafeRelativePath(c.relative), c.resolved != nullptr);
    if (c.resolved) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, c.resolved);
    } else {
      EXPECT_FALSE(r.has_value());
    }
  }
}

TEST(PathGuard, BaseWithTrailingSlashOrEmpty) {
  EXPECT_EQ(Os::resolveInside("/base/", "x").value_or(""), "/base/x");
  EXPECT_EQ(Os::resolveInside("/", "x").value_or(""), "/x");
  // An empty base means the working folder: the result stays relative.
  EXPECT_EQ(Os::resolveInside("", "a\\b").value_or(""), "a/b");
}

TEST(Path, ProgramFolderHoldsTheTestProgram) {
  const std::string folder = Os::programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_NE(folder.back(), '/');
  struct stat st {};
  EXPECT_EQ(stat((folder + "/oskit_tests").c_str(), &st), 0);
  // Only the slashes change here; the ".." parts stay in the result unresolved.
  EXPECT_EQ(Os::fromProgramFolder("..\\..\\media"), folder + "/../../media");
  EXPECT_EQ(Os::toSlashes("a\\b/c\\"), "a/b/c/");
}

}  // namespace
