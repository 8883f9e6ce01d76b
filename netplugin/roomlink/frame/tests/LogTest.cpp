/*
 * Opens the log against a temporary client tree and reads the file back. The path given is the
 * client's "bin" folder, and the log goes into "UserData/log" beside it, in a file named after the
 * day. Opening writes two test lines of its own, so a test's first line is the third. Each case
 * closes the shared log before its folder goes away.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "roomlink/frame/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the carriage return at the end of each line, which the tests look for.
std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

}  // namespace

TEST(LogTest, DailyFileBesideTheClientFolder) {
  testsupport::TempDir dir("roomlink_log");
  const fs::path root = dir.path();
  fs::create_directories(root / "Game/bin");
  fs::create_directories(root / "Game/UserData/log");
  CLog::instance().open((root / "Game/bin").string().c_str());
  const fs::path file = root / "Game/UserData/log" / ("roomlink(" + today() + ").log");
  EXPECT_EQ(CLog::instance().fileName(), file.string());
  logInfo("%s %d", "value", 7);
  const std::vector<std::string> got = lines(file);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].substr(0, 1), "[");
  EXPECT_NE(got[0].find("]\tlog test!\r"), std::string::npos);
  EXPECT_NE(got[1].find("]\tERROR: error test!\r"), std::string::npos);
  EXPECT_NE(got[2].find("\tvalue 7\r"), std::string::npos);

  // A long line is cut at 1023 characters, line end included.
  logInfo("%s", std::string(2000, 'x').c_str());
  const std::vector<std::string> after = lines(file);
  ASSERT_EQ(after.size(), 4u);
  // Counts only what follows the tab, so the time stamp is not part of the 1023.
  EXPECT_EQ(after[3].size() - after[3].find('\t') - 1, 1023u);
  CLog::instance().close();
}

TEST(LogTest, MissingFolderDropsLines) {
  testsupport::TempDir dir("roomlink_nolog");
  const fs::path root = dir.path();
  fs::create_directories(root / "Game/bin");
  CLog::instance().open((root / "Game/bin").string().c_str());
  logError("dropped");
  EXPECT_FALSE(fs::exists(root / "Game/UserData"));
  CLog::instance().close();
}
