/*
 * Checks the CEGUI logger replacement through the text it leaves on disk, and the mapping of mouse
 * button numbers to CEGUI's buttons. The logger tests share one pattern: a logger lives in an
 * inner block, lines go in before and after a file is set, and the file is read back once the
 * block has ended and the destructor has written its closing line. Comparisons drop the time
 * stamp, which changes from run to run. One logger exists at a time, since it is CEGUI's
 * singleton.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <CEGUI/Exceptions.h>

#include "stagecore/UiLoggerFix.h"
#include "stagecore/UiMgr.h"

namespace {

// The process id in the name keeps test runs that go on side by side from writing to the same
// file.
std::string tempFile(const char* name) { return "/tmp/stagecore_app_" + std::to_string(getpid()) + "_" + name; }

// A file that cannot be opened gives an empty list, so callers assert that there are lines before
// they index any.
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The part of a log line after the time stamp "dd/mm/yyyy hh:mm:ss ".
std::string body(const std::string& line) { return line.size() > 20 ? line.substr(20) : std::string(); }

const char* const kFrame = "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+";

}  // namespace

TEST(UiLoggerFix, LineFormatTable) {
  struct tm when = {};
  // struct tm counts months from 0 and years from 1900, so 2 and 111 must come out as 03 and 2011.
  when.tm_mday = 5;
  when.tm_mon = 2;
  when.tm_year = 111;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_sec = 3;
  const struct {
    CEGUI::LoggingLevel level;
    const char* expected;
  } cases[] = {
      {CEGUI::Errors, "05/03/2011 09:07:03 (Error)\tmsg\n"},
      {CEGUI::Warnings, "05/03/2011 09:07:03 (Warn)\tmsg\n"},
      {CEGUI::Standard, "05/03/2011 09:07:03 (Std) \tmsg\n"},
      {CEGUI::Informative, "05/03/2011 09:07:03 (Info) \tmsg\n"},
      {CEGUI::Insane, "05/03/2011 09:07:03 (Insan)\tmsg\n"},
      {static_cast<CEGUI::LoggingLevel>(7), "05/03/2011 09:07:03 (Unkwn)\tmsg\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CEGUI::CUiLoggerFix::formatLine(when, "msg", c.level), c.expected) << c.level;
  }
}

TEST(UiLoggerFix, BannerCachedLinesAndLevels) {
  const std::string path = tempFile("gui.log");
  {
    CEGUI::CUiLoggerFix logger;
    EXPECT_EQ(CEGUI::Logger::getSingletonPtr(), &logger);
    logger.logEvent("before-std", CEGUI::Standard);
    logger.logEvent("before-info", CEGUI::Informative);
    logger.logEvent("before-insane", CEGUI::Insane);
    logger.logEvent("before-error", CEGUI::Errors);
    logger.setLogFilename(path, false);
    logger.setLoggingLevel(CEGUI::Informative);
    logger.logEvent("after-warn", CEGUI::Warnings);
    logger.logEvent("after-info", CEGUI::Informative);
    logger.logEvent("after-insane", CEGUI::Insane);
    logger.logEvent("after-std", CEGUI::Standard);

    // Written at once: visible before the logger goes.
    const std::vector<std::string> now = readLines(path);
    // The logger is still alive here, so a line held back in a buffer until the destructor would
    // be missing.
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(body(now.back()), "(Std) \tafter-std");
  }
  const std::vector<std::string> lines = readLines(path);
  // Four banner lines, a blank one, the creation line, two cached events, two later events and the
  // destruction line make 11. The informative and insane events are absent, even though the level
  // was set to Informative.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(body(lines[0]), std::string("(Std) \t") + kFrame);
  EXPECT_EQ(body(lines[1]), "(Std) \t+                     Crazy Eddie's GUI System - Event log                    +");
  // The third banner line is checked by length only: 7 characters of level label and tab, then the
  // 79 of the frame.
  EXPECT_EQ(body(lines[2]).size(), 7u + 79u);
  EXPECT_EQ(body(lines[3]), std::string("(Std) \t") + kFrame);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(body(lines[5]).rfind("(Std) \tCEGUI::Logger singleton created. (0x", 0), 0u) << lines[5];
  EXPECT_EQ(body(lines[6]), "(Std) \tbefore-std");
  EXPECT_EQ(body(lines[7]), "(Error)\tbefore-error");
  EXPECT_EQ(body(lines[8]), "(Warn)\tafter-warn");
  EXPECT_EQ(body(lines[9]), "(Std) \tafter-std");
  EXPECT_EQ(body(lines[10]).rfind("(Std) \tCEGUI::Logger singleton destroyed. (0x", 0), 0u) << lines[10];
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("(Info)"), std::string::npos) << line;
    EXPECT_EQ(line.find("insane"), std::string::npos) << line;
    // The blank line after the banner carries no time stamp.
    if (line.empty()) continue;
    // dd/mm/yyyy hh:mm:ss
    ASSERT_GE(line.size(), 20u);
    EXPECT_EQ(line[2], '/');
    EXPECT_EQ(line[5], '/');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(line[16], ':');
  }
  std::remove(path.c_str());
}

TEST(UiLoggerFix, AppendKeepsAndTruncateDrops) {
  const std::string path = tempFile("append.log");
  // The temporary stream closes at the end of this statement, so the old line is on disk before a
  // logger opens the file.
  std::ofstream(path) << "old line\n";
  {
    CEGUI::CUiLoggerFix logger;
    logger.setLogFilename(path, true);
  }
  std::vector<std::string> lines = readLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "old line");
  {
    CEGUI::CUiLoggerFix logger;
    logger.setLogFilename(path, false);
  }
  lines = readLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(body(lines[0]), std::string("(Std) \t") + kFrame);
  std::remove(path.c_str());
}

TEST(UiLoggerFix, UnopenableFileRaisesAndKeepsCaching) {
  const std::string good = tempFile("late.log");
  {
    CEGUI::CUiLoggerFix logger;
    // A try block instead of EXPECT_THROW, because the message text is checked as well as the
    // type.
    try {
      logger.setLogFilename("/nonexistent-folder/sub/gui.log", false);
      FAIL() << "no error raised";
    } catch (const CEGUI::FileIOException& e) {
      EXPECT_EQ(e.getMessage(), "Logger::setLogFilename - Failed to open file.");
    }
    // Still caching: the banner reaches the file set afterwards.
    logger.logEvent("kept", CEGUI::Standard);
    logger.setLogFilename(good, false);
  }
  const std::vector<std::string> lines = readLines(good);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(body(lines[0]), std::string("(Std) \t") + kFrame);
  bool kept = false;
  for (const std::string& line : lines) kept = kept || body(line) == "(Std) \tkept";
  EXPECT_TRUE(kept);
  std::remove(good.c_str());
}

TEST(CUiMgr, OisButtonsToCegui) {
  const struct {
    int ois;
    CEGUI::MouseButton cegui;
  } cases[] = {
      {0, CEGUI::LeftButton}, {1, CEGUI::RightButton}, {2, CEGUI::MiddleButton}, {3, CEGUI::X1Button},
      {4, CEGUI::LeftButton}, {7, CEGUI::LeftButton},  {-1, CEGUI::LeftButton},
  };
  // Only 0 to 3 have a button of their own; higher and negative numbers fall back to the left
  // button.
  for (const auto& c : cases) EXPECT_EQ(Ci::CUiMgr::_convertOISMouseButtonToCegui(c.ois), c.cegui) << c.ois;
}
