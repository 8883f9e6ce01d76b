/*
 * Runs the crash child program in a temporary folder, lets it crash or ask for dumps, and checks
 * what it leaves behind. Each child run yields an Outcome with the exit state, pid and output, and
 * the pid then goes into the file name pattern built by nameFor. The dump text is checked against
 * that name and that outcome, and the listener's file against the dump's path. One test calls
 * Ci::CMiniDump in the test process itself, so the folder it sets there is process-wide state.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "ChildRun.h"
#include "stagecore/CrashDump.h"

namespace {

using crashtest::Outcome;

// One way for the child to die: mode is its first argument and also the test's name, while signal
// and name are what the exit status and the dump must show.
struct CrashCase {
  const char* mode;
  int signal;
  const char* name;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CrashCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.mode; }

class CrashDumpTest : public ::testing::TestWithParam<CrashCase> {};

// The dump's name: lower-cased program name without ".exe", local time, pid, counter.
std::regex nameFor(const std::string& dir, int pid, int n) {
  // The folder is matched literally: each regex metacharacter gets a backslash, so "/tmp/a.b"
  // becomes "/tmp/a\.b". The six groups that follow capture year, month, day, hour, minute and
  // second for the caller.
  return std::regex(std::regex_replace(dir, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                    "/crashchild_(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})_" + std::to_string(pid) + "_" +
                    std::to_string(n) + "\\.dmp");
}

TEST_P(CrashDumpTest, CrashWritesNamedDumpAndTellsListener) {
  const CrashCase& c = GetParam();
  crashtest::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The mixed case and the upper-case extension matter: the pattern expects "crashchild", so both
  // the lower-casing and the removal of ".EXE" are put to the test.
  const std::string child = crashtest::copyProgram(CRASH_CHILD, dir.path(), "CrashChild.EXE");
  const std::string listenerFile = dir.path() + "/listener.txt";

  Outcome o = crashtest::runChild(child, {c.mode, listenerFile}, dir.path());
  EXPECT_TRUE(o.signaled);
  EXPECT_EQ(o.signal, c.signal);

  const auto dumps = crashtest::filesEndingWith(dir.path(), ".dmp");
  // An assertion that stops the test, because dumps[0] is read from here on.
  ASSERT_EQ(dumps.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(dumps[0], m, nameFor(dir.path(), o.pid, 0))) << dumps[0];

  const std::string dump = crashtest::readFile(dumps[0]);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(dump.rfind("VELA-CRASHDUMP 1\nreason signal\n", 0), 0u);
  // The newlines on both sides make this match a whole line, so signal 1 could not pass for signal
  // 11.
  EXPECT_NE(dump.find("\nsignal " + std::to_string(c.signal) + " " + c.name + "\n"), std::string::npos);
  EXPECT_NE(dump.find("\npid " + std::to_string(o.pid) + "\n"), std::string::npos);
  // The time inside matches the time in the name.
  const std::string stamp = "\ntime " + m[1].str() + "-" + m[2].str() + "-" + m[3].str() + " " + m[4].str() + ":" +
                            m[5].str() + ":" + m[6].str() + "\n";
  EXPECT_NE(dump.find(stamp), std::string::npos) << stamp;
  std::smatch pc;
  // The captured address is used again below: the pc line and the rip register must hold the same
  // 16 digits, which ties this test to x86-64.
  ASSERT_TRUE(std::regex_search(dump, pc, std::regex("\npc (0x[0-9a-f]{16})\n")));
  EXPECT_NE(dump.find("\nregister rip " + pc[1].str() + "\n"), std::string::npos);
  EXPECT_NE(dump.find("\nframe 0x"), std::string::npos);
  const size_t maps = dump.find("\nmaps\n");
  ASSERT_NE(maps, std::string::npos);
  // Searching from the maps heading keeps a mention of the path earlier in the dump from counting.
  EXPECT_NE(dump.find(child, maps), std::string::npos);  // the program's own mapping
  // The last five characters are the end marker, which shows the dump was written to its end. The
  // maps heading found above is six characters long, so the subtraction cannot go below zero.
  EXPECT_EQ(dump.substr(dump.size() - 5), "\nend\n");

  // Comparing the whole file also rules out a second notification.
  EXPECT_EQ(crashtest::readFile(listenerFile), "crash " + dumps[0] + "\n");
}

// Two modes share SIGSEGV, so the tests are named by mode, which is unique; gtest refuses
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Signals, CrashDumpTest,
                         ::testing::Values(CrashCase{"segv", SIGSEGV, "SIGSEGV"},
                                           CrashCase{"abort", SIGABRT, "SIGABRT"}, CrashCase{"fpe", SIGFPE, "SIGFPE"},
                                           CrashCase{"ill", SIGILL, "SIGILL"},
                                           CrashCase{"overflow", SIGSEGV, "SIGSEGV"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(CrashDumpRequest, TwoDumpsAreNumberedZeroAndOne) {
  crashtest::TempDir dir;
  const std::string child = crashtest::copyProgram(CRASH_CHILD, dir.path(), "crashchild");
  const std::string listenerFile = dir.path() + "/listener.txt";
  Outcome o = crashtest::runChild(child, {"request", listenerFile}, dir.path());
  ASSERT_EQ(o.exitCode, 0);

  // The checks below take dumps[0] as counter 0 and dumps[1] as counter 1, so they depend on the
  // order in which filesEndingWith returns the paths.
  const auto dumps = crashtest::filesEndingWith(dir.path(), ".dmp");
  ASSERT_EQ(dumps.size(), 2u);
  std::smatch first, second;
  ASSERT_TRUE(std::regex_match(dumps[0], first, nameFor(dir.path(), o.pid, 0))) << dumps[0];
  ASSERT_TRUE(std::regex_match(dumps[1], second, nameFor(dir.path(), o.pid, 1))) << dumps[1];
  for (const auto& d : dumps) {
    const std::string text = crashtest::readFile(d);
    EXPECT_EQ(text.rfind("VELA-CRASHDUMP 1\nreason request\n", 0), 0u);
    // A requested dump has stack frames but no signal line, as nothing was raised.
    EXPECT_EQ(text.find("\nsignal "), std::string::npos);
    EXPECT_NE(text.find("\nframe 0x"), std::string::npos);
  }
  EXPECT_EQ(crashtest::readFile(listenerFile), "request " + dumps[0] + "\nrequest " + dumps[1] + "\n");
}

TEST(CrashDumpRequest, UnwritableFolderFailsAndNextNameIsUsed) {
  crashtest::TempDir dir;
  Ci::CMiniDump::setDumpFolder(dir.path() + "/missing");
  EXPECT_FALSE(Ci::CMiniDump::writeMiniDump());
  Ci::CMiniDump::setDumpFolder(dir.path());
  // Asked after the failed write and before the good one, so the name must already account for
  // whatever the failure did to the counter.
  const std::string next = Ci::CMiniDump::nextDumpFilename();
  EXPECT_TRUE(Ci::CMiniDump::writeMiniDump());
  const auto dumps = crashtest::filesEndingWith(dir.path(), ".dmp");
  ASSERT_EQ(dumps.size(), 1u);
  // Same name but for the time, which may have moved on by a second.
  const std::regex stamp("_\\d{8}_\\d{6}_");
  EXPECT_EQ(std::regex_replace(dumps[0], stamp, "_T_"), std::regex_replace(next, stamp, "_T_"));
}

TEST(CrashDumpFullCore, FullDumpRaisesCoreLimitAndRestoresIt) {
  crashtest::TempDir dir;
  const std::string child = crashtest::copyProgram(CRASH_CHILD, dir.path(), "crashchild");
  Outcome o = crashtest::runChild(child, {"fullcore"}, dir.path());
  ASSERT_EQ(o.exitCode, 0);
  std::smatch before;
  // Groups 1 and 3 hold the child's starting core limit state and filter; the "off" line must show
  // the same two values again, whatever the machine's defaults are.
  ASSERT_TRUE(
      std::regex_search(o.out, before, std::regex("before core_cur_is_max=(\\d) dumpable=(\\d) filter=(\\w+)")));
  EXPECT_NE(o.out.find("on core_cur_is_max=1 dumpable=1 filter=0000007f\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("off core_cur_is_max=" + before[1].str() + " dumpable=1 filter=" + before[3].str() + "\n"),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(crashtest::filesEndingWith(dir.path(), "core").empty());
}

}  // namespace
