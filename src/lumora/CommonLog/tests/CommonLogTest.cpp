/*
 * Checks the log service from the factory down to its files and a pseudo-terminal, and the memory
 * report against the real /proc. The log tests create a manager, stream pieces, destroy the
 * manager and then read the files, because destruction writes the unfinished line and closes the
 * appenders. The console tests hand the slave end of a pseudo-terminal to the console and look at
 * the master end for what a user would see.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "lumora/CommonLog/CCommonMgr.h"
#include "oskit/Text.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using testsupport::TempDir;

// The root logger is off and additivity is false, so each logger's lines reach its own file alone.
// The pattern "%m%n" adds nothing but the line end, which lets the tests compare whole files.
const char kProperties[] =
    "log4cplus.rootLogger=OFF\n"
    "log4cplus.logger.infolog=INFO, I\n"
    "log4cplus.additivity.infolog=false\n"
    "log4cplus.appender.I=log4cplus::FileAppender\n"
    "log4cplus.appender.I.File=${DirUserLog}/info.log\n"
    "log4cplus.appender.I.layout=log4cplus::PatternLayout\n"
    "log4cplus.appender.I.layout.ConversionPattern=%m%n\n"
    "log4cplus.logger.errorlog=ERROR, E\n"
    "log4cplus.additivity.errorlog=false\n"
    "log4cplus.appender.E=log4cplus::FileAppender\n"
    "log4cplus.appender.E.File=${DirUserLog}/error.log\n"
    "log4cplus.appender.E.layout=log4cplus::PatternLayout\n"
    "log4cplus.appender.E.layout.ConversionPattern=%m%n\n";

// GoogleTest builds a new fixture for each test, so each has its own folder and starts with empty
// logs.
class CommonLogTest : public ::testing::Test {
 protected:
  // Both paths are given, so the media table is not consulted, and commandLineGiven keeps the test
  // program's own arguments from deciding about the console.
  CCommonLogOptions options(const std::string& commandLine, int consoleFd = -1) {
    CCommonLogOptions o;
    o.configPath = dir.write("config/log.properties", kProperties);
    o.logFolder = dir.path();
    o.commandLine = commandLine;
    o.commandLineGiven = true;
    o.consoleFd = consoleFd;
    return o;
  }
  std::string infoLog() const { return testsupport::readFile(dir.file("info.log")); }
  std::string errorLog() const { return testsupport::readFile(dir.file("error.log")); }
  TempDir dir;
};

TEST_F(CommonLogTest, TheKindSelectsTheLogger) {
  CCommonMgrFactory factory(options("lumora"));
  createCommonMgr(&factory);
  ICommonMgr* mgr = getCommonMgr();
  ASSERT_NE(mgr, nullptr);
  *mgr->getLog(0) << ICommonLog::LC_LIGHTGREEN << std::string("game  ：") << std::string("hello") << std::string("")
                  << std::string("\n");
  *mgr->getLog(1) << ICommonLog::LC_LIGHTRED << std::string("game  ：") << std::string("boom ") << 42 << 1.5f
                  << static_cast<ICommonLog::_eLogColour>(6) << std::string("\n");
  // The newline arrives while the error mode is set, so "routed" goes to error.log. Setting the
  // mode back lets the closing line of destroyCommonMgr land in info.log.
  ICommonLog* ordinary = mgr->getLog(0);
  ordinary->setErrorMode(1);
  *ordinary << std::string("routed\n");
  ordinary->setErrorMode(0);
  destroyCommonMgr(&factory);

  const std::string info = infoLog();
  const std::string error = errorLog();
  // The first and last lines come from the detail's constructor and destructor, so they enclose
  // what the manager's users write.
  EXPECT_EQ(info, std::string("日志创建：CCommonLogDetail constructor\n") + "base  ：createCommonMgr()\n" +
                      "game  ：hello\n" + "base  ：destroyCommonMgr()\n" + "日志销毁：CCommonLogDetail destructor\n");
  // Pieces join without separators: "boom ", 42 and 1.5f become "boom 421.5". Colour 6 lies
  // outside the table and adds nothing.
  EXPECT_EQ(error, std::string("game  ：boom 421.5\n") + "routed\n");
}

// Pieces make lines: a piece may end, hold or split lines, and an unfinished line is
// written when the log goes.
TEST_F(CommonLogTest, PiecesGatherIntoLines) {
  CCommonMgrFactory factory(options("lumora"));
  createCommonMgr(&factory);
  ICommonLog& log = *getCommonMgr()->getLog(1);
  log << std::string("one ") << 1 << std::string("\ntwo\n\nthr") << std::string("ee\n") << std::string("tail");
  destroyCommonMgr(&factory);
  // The doubled newline yields an empty event of its own. "tail" never got a newline; the log's
  // destructor writes it and the pattern supplies the line end.
  EXPECT_EQ(errorLog(), "one 1\ntwo\n\nthree\ntail\n");
}

// The shipped configuration gives every line its date, time and level.
TEST_F(CommonLogTest, ShippedConfigurationStampsEveryLine) {
  CCommonLogOptions o = options("lumora");
  // Only the configuration is replaced. The log folder is still the temporary one, so the shipped
  // file has to name info.log and error.log under "${DirUserLog}".
  o.configPath = VELA_DATA_DIR "/media/Sonara/config/log4cplus.properties";
  CCommonMgrFactory factory(o);
  createCommonMgr(&factory);
  *getCommonMgr()->getLog(0) << std::string("game  ：") << std::string("hello") << std::string("\n");
  *getCommonMgr()->getLog(1) << std::string("game  ：boom\n");
  destroyCommonMgr(&factory);
  const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[(INFO|ERROR)\] [^\n]*\n)");
  for (const std::string& text : {infoLog(), errorLog()}) {
    ASSERT_FALSE(text.empty());
    // match_continuous ties each match to the start of `rest`, so the loop eats stamped lines from
    // the front and stops at the first one without a stamp. Whatever is left then fails the
    // comparison.
    std::string rest = text;
    std::smatch m;
    while (std::regex_search(rest, m, stamp, std::regex_constants::match_continuous)) rest = m.suffix();
    EXPECT_EQ(rest, "") << text;
  }
  EXPECT_NE(infoLog().find("[INFO] game  ：hello\n"), std::string::npos) << infoLog();
  EXPECT_NE(errorLog().find("[ERROR] game  ：boom\n"), std::string::npos) << errorLog();
}

TEST_F(CommonLogTest, ConsoleOptionTable) {
  struct Case {
    const char* line;
    bool console;
  };
  // The option is found as a substring after lowering the case, so "x-consolex" counts, while the
  // blank in "-cons ole" breaks the match.
  const Case cases[] = {{"/opt/vela/bin/release/lumora -console", true},
                        {"lumora -CONSOLE", true},
                        {"lumora x-consolex", true},
                        {"lumora", false},
                        {"lumora -cons ole", false}};
  for (const Case& c : cases) EXPECT_EQ(CCommonLog::wantsConsole(c.line), c.console) << c.line;
  // This ties the test to its program name: the executable has to keep "lumora_commonlog_tests" in
  // its name or path.
  EXPECT_NE(CCommonLog::processCommandLine().find("lumora_commonlog_tests"), std::string::npos);
}

TEST_F(CommonLogTest, ColourAttributes) {
  const int expected[] = {15, 9, 10, 11, 14, 12};
  for (int colour = 0; colour < 6; ++colour) EXPECT_EQ(CCommonLog::consoleAttribute(colour), expected[colour]);
  // 6 and -1 are the nearest codes outside the table on either side.
  EXPECT_EQ(CCommonLog::consoleAttribute(6), -1);
  EXPECT_EQ(CCommonLog::consoleAttribute(-1), -1);
}

// Reads what the terminal shows until `fragment` arrived or nothing more comes.
std::string readTerminal(int master, const std::string& fragment) {
  std::string seen;
  // Gives up after 50 waits of at most 100 ms, about five seconds. The search runs over everything
  // collected, so a fragment split between two reads is still found.
  for (int round = 0; round < 50 && seen.find(fragment) == std::string::npos; ++round) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof(buffer));
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

TEST_F(CommonLogTest, ConsoleShowsColouredLinesOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    CCommonMgrFactory factory(options("lumora -Console", slave));
    createCommonMgr(&factory);
    *getCommonMgr()->getLog(1) << ICommonLog::LC_LIGHTRED << std::string("game  ：") << std::string("房间不存在！")
                               << std::string("\n");
    destroyCommonMgr(&factory);
  }
  // The terminal shows the text converted from GBK to UTF-8, while the log file keeps the bytes as
  // they were passed; the checks below therefore look for two different forms.
  const std::string text = Os::gbkToUtf8("房间不存在！");
  const std::string shown = readTerminal(master, text);
  // The slave stays open until the reading is done, because on Linux reading a master whose last
  // slave is closed ends in an error.
  close(slave);
  close(master);
  const std::string red = Ci::CConsole::attributeEscape(12);
  const size_t colourAt = shown.find(red);
  const size_t textAt = shown.find(text);
  ASSERT_NE(colourAt, std::string::npos) << shown;
  ASSERT_NE(textAt, std::string::npos) << shown;
  // The escape has to come before the text, or the line would appear in the previous colour.
  EXPECT_LT(colourAt, textAt);
  EXPECT_NE(shown.find(Ci::CConsole::attributeEscape(9)), std::string::npos);  // the registry
  EXPECT_NE(shown.find(Os::gbkToUtf8("game  ：")), std::string::npos);
  EXPECT_NE(errorLog().find("房间不存在！"), std::string::npos);
}

TEST_F(CommonLogTest, WithoutTheOptionNothingReachesTheTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    CCommonMgrFactory factory(options("lumora", slave));
    createCommonMgr(&factory);
    *getCommonMgr()->getLog(0) << ICommonLog::LC_YELLOW << std::string("quiet\n");
    destroyCommonMgr(&factory);
  }
  // With the slave still open no hang-up can be reported, so a result of 0 means that there is
  // nothing to read.
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  close(slave);
  close(master);
  // Proves that the line was really logged, so the silent terminal is not due to a lost line.
  EXPECT_NE(infoLog().find("quiet\n"), std::string::npos);
}

TEST(CCommonMem, LineFormat) {
  struct Case {
    const char* tag;
    CCommonMem::Counters counters;
    std::string expected;
  };
  // The values sit next to the rounding limits: 1999999 gives 1999K and 999 gives 0K, because
  // fractions are dropped. A null tag leaves just the two blanks between the brackets.
  const Case cases[] = {
      {nullptr, {1999999, 2000000, 0, 999}, "[  ]当前内存使用:1999K/2000K + 0K/0K"},
      {"login", {1000, 5000, 12345678, 23456789}, "[ login ]当前内存使用:1K/5K + 12345K/23456K"},
  };
  for (const Case& c : cases) EXPECT_EQ(CCommonMem::formatLine(c.tag, c.counters), c.expected);
}

TEST(CCommonMem, ReportsTheOwnProcessFromProcStatus) {
  CCommonMem::Counters counters;
  // Process id 0 selects the calling process, whose sizes cannot be zero.
  ASSERT_TRUE(CCommonMem::readCounters(0, counters));
  EXPECT_GT(counters.workingSet, 0u);
  EXPECT_GE(counters.peakWorkingSet, counters.workingSet);
  EXPECT_GE(counters.peakPagefile, counters.pagefile);
  EXPECT_GT(counters.pagefile, 0u);

  // The scope has to exist before the report is made, since the checks read the lines it recorded.
  testlog::Scope log;
  CCommonMem mem;
  mem.logMemoryUsage("tag", nullptr);
  ASSERT_FALSE(log.lines().empty());
  const std::string& line = log.lines().back().text;
  const std::string head = "<4>game  ：[ tag ]当前内存使用:";
  ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
  // <digits>K/<digits>K + <digits>K/<digits>K\n
  std::string shape;
  // Folds each run of digits into a single "9", so "1999K/2000K" becomes "9K/9K" and the layout
  // can be checked whatever the real sizes are. The test for an empty shape protects back().
  for (size_t i = head.size(); i < line.size(); ++i)
    if (!(isdigit(static_cast<unsigned char>(line[i])) && !shape.empty() && shape.back() == '9'))
      shape += isdigit(static_cast<unsigned char>(line[i])) ? '9' : line[i];
  EXPECT_EQ(shape, "9K/9K + 9K/9K\n");
  EXPECT_EQ(log.lines().back().kind, 0);
  // The own id passed as a pointer takes the "/proc/<pid>/status" path, where null above took
  // "/proc/self/status".
  mem.logMemoryUsage("pid", reinterpret_cast<void*>(static_cast<intptr_t>(getpid())));
  EXPECT_NE(log.lines().back().text.find("[ pid ]"), std::string::npos);
}

}  // namespace
