/*
 * Checks how file patterns are made case-free and that choosing a file yields nullopt when no
 * display is reachable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "oskit/FileDialog.h"

namespace {

TEST(FileDialog, PatternsMatchWithoutRegardToCase) {
  EXPECT_EQ(Os::caseFreePattern("*.jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(Os::caseFreePattern("a1_?.TGA"), "[aA]1_?.[tT][gG][aA]");
  // Bytes outside ASCII pass through unchanged, with no brackets.
  EXPECT_EQ(Os::caseFreePattern("\xb3\xf5*"), "\xb3\xf5*");
}

// Without a display no dialog opens and nothing is chosen.
TEST(FileDialog, NoDisplayChoosesNothing) {
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer getenv returned.
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Os::chooseFileToOpen("\xd1\xa1\xd4\xf1", "x", {"*.png"}), std::nullopt);
  testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
