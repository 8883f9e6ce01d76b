/*
 * Tests the crash report both as a finished program and in pieces. Some tests run FAULTPOST as a
 * child process, others call run, parseDump, buildReport, reportPathFor and ElfSymbols directly.
 * The dumps are either left by a child that really crashes or written as short texts in the test.
 * Those that need files work in temporary directories, and several check the names left there
 * afterwards, so a stray report or temporary file makes them fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "DumpReport.h"
#include "ElfSymbols.h"
#include "support/TempDir.h"

namespace {

// Goes the whole way: a copied program crashes, its dump is found by suffix, and the tool is run
// on it with a user id.
TEST(Faultpost, ReportOfRealCrashNamesTheCrashingFunction) {
  crashtest::TempDir dir;
  const std::string child = crashtest::copyProgram(CRASH_CHILD, dir.path(), "crashchild");
  crashtest::Outcome crash = crashtest::runChild(child, {"segv"}, dir.path());
  ASSERT_TRUE(crash.signaled);
  const auto dumps = crashtest::filesEndingWith(dir.path(), ".dmp");
  // Has to stop the test when it fails, because dumps[0] is used below.
  ASSERT_EQ(dumps.size(), 1u);

  crashtest::Outcome post = crashtest::runChild(FAULTPOST, {dumps[0], "4711"}, dir.path());
  ASSERT_EQ(post.exitCode, 0);
  const std::string reportPath = dumps[0].substr(0, dumps[0].size() - 4) + ".txt";
  const std::string report = crashtest::readFile(reportPath);
  EXPECT_NE(report.find("\nuser: 4711\n"), std::string::npos);
  // The fault address is padded to 16 digits, so 0x10 appears in full width.
  EXPECT_NE(report.find("\nsignal: 11 SIGSEGV (code 1) at 0x0000000000000010\n"), std::string::npos);
  // The match ends at "+0x" because the offset inside the function depends on how the child was
  // compiled.
  EXPECT_NE(report.find("\ncrashed in: vela_crash_here+0x"), std::string::npos) << report;
  // The backtrace passes through the crashing function and main.
  EXPECT_NE(report.find(" vela_crash_here+0x", report.find("\nbacktrace:\n")), std::string::npos);
  EXPECT_NE(report.find(" main+0x"), std::string::npos);
  EXPECT_NE(report.find("\nmodules:\n"), std::string::npos);
  EXPECT_NE(report.find(" " + child + "\n"), std::string::npos);  // a path with a blank, whole
}

// One refused call of run. `name` serves as file name and trace label, and `error` is a part of
// the expected message.
struct BadInput {
  const char* name;
  const char* content;  // nullptr: no file at all
  const char* user;
  const char* error;
};

TEST(Faultpost, BadInputGivesClearErrorAndNoReport) {
  // Each row fails at a different check. The "cut" dump lacks its "end" line, and the "user" dump
  // is complete, so only the id can be the reason. The "foreign" text is passed as a char pointer
  // and so ends at its embedded zero byte.
  const BadInput cases[] = {
      {"missing", nullptr, "", "cannot open the dump"},
      {"foreign", "MZ\x90\x00 something else\n", "", "not a crash dump"},
      {"cut", "VELA-CRASHDUMP 1\nreason signal\nframe 0x1\nmaps\n", "", "cut short"},
      {"user", "VELA-CRASHDUMP 1\nreason request\nend\n", "12; rm -rf /", "not a number"},
  };
  crashtest::TempDir dir;
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dump = dir.path() + "/" + c.name + ".dmp";
    if (c.content) crashtest::writeFile(dump, c.content);
    std::string report, error;
    EXPECT_EQ(faultpost::run(dump, c.user, &report, &error), 1);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The cases share one directory, so the search is for this case's own report name.
    EXPECT_TRUE(crashtest::filesEndingWith(dir.path(), std::string(c.name) + ".txt").empty());
  }
}

// The pc 0x1000 lies in no mapping and gives a bare question mark. The frame 0x500010 lies in the
// first mapping, which has no path, and gives "? (anonymous)".
TEST(Faultpost, UnresolvableAddressesAreMarkedNotGuessed) {
  const std::string text =
      "VELA-CRASHDUMP 1\nreason signal\nsignal 7 SIGBUS\ncode 2\naddress 0x0000000000000000\npc 0x0000000000001000\n"
      "frame 0x0000000000500010\nmaps\n"
      "00500000-00501000 rw-p 00000000 00:00 0 \n"
      "00600000-00601000 r-xp 00000000 08:01 42                         /no/such/lib with blank.so\n"
      "end\n";
  faultpost::Dump dump;
  std::string error;
  ASSERT_TRUE(faultpost::parseDump(text, &dump, &error)) << error;
  ASSERT_EQ(dump.maps.size(), 2u);
  // The blanks that pad the column are dropped, the one inside the path is kept.
  EXPECT_EQ(dump.maps[1].path, "/no/such/lib with blank.so");
  // The dump path is only printed here, so /x.dmp need not exist.
  const std::string report = faultpost::buildReport(dump, "/x.dmp", "");
  EXPECT_NE(report.find("\nuser: unknown\n"), std::string::npos);
  EXPECT_NE(report.find("\ncrashed in: ? at 0x0000000000001000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("#0 0x0000000000500010 ? (anonymous)\n"), std::string::npos) << report;
  EXPECT_EQ(faultpost::reportPathFor("/a/b c.dmp"), "/a/b c.txt");
  EXPECT_EQ(faultpost::reportPathFor("/a/core"), "/a/core.txt");
}

// A FIFO or a device named by a dump or its memory map is refused at once; opening a
// FIFO for reading would otherwise wait for a writer that never comes. The alarm ends
// the test if that happens.
TEST(Faultpost, FifosAndDevicesAreNotOpenedForReading) {
  crashtest::TempDir dir;
  const std::string fifo = dir.path() + "/module.so";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // SIGALRM ends the process by default, so a blocked open shows up as a failure after 60 seconds.
  // The alarm(0) at the end cancels it for the tests that follow.
  alarm(60);

  std::string error;
  faultpost::ElfSymbols elf;
  // A directory can be opened for reading too, so it is the type check after the open that refuses
  // it.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.path()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(elf.load(path, &error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
  }

  const std::string text =
      "VELA-CRASHDUMP 1\nreason signal\npc 0x0000000000401010\nframe 0x0000000000401010\n"
      "frame 0x0000000000501010\nmaps\n"
      "00400000-00402000 r-xp 00000000 00:05 7 " +
      fifo + "\n" + "00500000-00502000 r-xp 00000000 00:05 8 /dev/zero\nend\n";
  faultpost::Dump dump;
  ASSERT_TRUE(faultpost::parseDump(text, &dump, &error)) << error;
  const std::string report = faultpost::buildReport(dump, "/x.dmp", "");
  // The pc is used as it stands: 0x401010 less 0x400000 is 0x1010.
  EXPECT_NE(report.find("crashed in: ? (" + fifo + "+0x1010)"), std::string::npos) << report;
  // This frame is not the pc, so one is taken off before the look-up: 0x50100f less 0x500000 is
  // 0x100f.
  EXPECT_NE(report.find("? (/dev/zero+0x100f)"), std::string::npos) << report;

  // The dump itself.
  const std::string fifoDump = dir.path() + "/fifo.dmp";
  ASSERT_EQ(mkfifo(fifoDump.c_str(), 0600), 0);
  std::string reportPath;
  EXPECT_EQ(faultpost::run(fifoDump, "", &reportPath, &error), 1);
  // run puts "the dump " before the reader's own message.
  EXPECT_NE(error.find("the dump " + fifoDump + " is not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(crashtest::filesEndingWith(dir.path(), ".txt").empty());
  alarm(0);
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted to compare with a fixed list.
  // Entries of subfolders are not included.
  std::sort(names.begin(), names.end());
  return names;
}

// Whatever stands at the report's name is replaced, never written through: the file a
// link names keeps its bytes, and no file appears where a dangling link points.
TEST(Faultpost, TheReportReplacesALinkAtItsName) {
  namespace fs = std::filesystem;
  // The three things that may already stand at the report's name. A hard link needs an existing
  // file, so that row has `otherExists` set.
  const struct {
    const char* what;
    bool otherExists;
    bool hardLink;
  } cases[] = {
      {"a link to another file", true, false},
      {"a link to a missing file", false, false},
      {"a second name of another file", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir("faultpost");
    const std::string dump = dir.write("crash.dmp", "VELA-CRASHDUMP 1\nreason request\nend\n");
    const std::string other = dir.file("elsewhere/other.txt");
    fs::create_directories(dir.file("elsewhere"));
    if (c.otherExists) dir.write("elsewhere/other.txt", "untouched");
    const std::string at = dir.file("crash.txt");
    // Through the hard link both names share one inode, so writing in place would change the other
    // file as well.
    ASSERT_EQ(c.hardLink ? ::link(other.c_str(), at.c_str()) : ::symlink(other.c_str(), at.c_str()), 0);

    std::string report, error;
    ASSERT_EQ(faultpost::run(dump, "7", &report, &error), 0) << error;
    EXPECT_EQ(report, at);
    struct stat st;
    // lstat does not follow links, so a symbolic link left in place would fail the check for a
    // regular file.
    ASSERT_EQ(::lstat(at.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A count of 1 shows that the report is a new file and no longer shares its inode with the
    // other name.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_NE(testsupport::readFile(at).find("\nuser: 7\n"), std::string::npos);
    if (c.otherExists) {
      EXPECT_EQ(testsupport::readFile(other), "untouched");
    } else {
      // Writing through the dangling link would have created this file.
      EXPECT_FALSE(fs::exists(other));
    }
    // Nothing else is left beside the dump.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"crash.dmp", "crash.txt", "elsewhere"}));
  }
}

// A report that cannot take its name fails with a clear error and leaves no file behind.
TEST(Faultpost, AReportThatCannotTakeItsNameFailsClearly) {
  testsupport::TempDir dir("faultpost");
  const std::string dump = dir.write("crash.dmp", "VELA-CRASHDUMP 1\nreason request\nend\n");
  // rename cannot put a file over a directory, so the failure comes at the last step, when the
  // temporary file is already written. The list of names at the end shows that it was removed
  // again.
  dir.write("crash.txt/inside", "x");  // a folder in the way
  std::string report, error;
  EXPECT_EQ(faultpost::run(dump, "", &report, &error), 1);
  EXPECT_NE(error.find("cannot write the report " + dir.file("crash.txt")), std::string::npos) << error;
  EXPECT_EQ(testsupport::readFile(dir.file("crash.txt/inside")), "x");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"crash.dmp", "crash.txt"}));
}

// Help goes to standard output and no dump is read, not even one named like the option.
TEST(Faultpost, HelpPrintsTheUsageAndTouchesNoDump) {
  testsupport::TempDir dir("faultpost");
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    // A complete dump with the option's name: if the option were taken as a path, a report named
    // after it would appear.
    dir.write(option, "VELA-CRASHDUMP 1\nreason request\nend\n");
    const crashtest::Outcome help = crashtest::runChild(FAULTPOST, {option}, dir.path());
    EXPECT_FALSE(help.signaled);
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 can match only at the start, so the usage must be the first thing
    // printed.
    EXPECT_EQ(help.out.rfind("usage: faultpost <dump file> [user id]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--help"), std::string::npos) << help.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file(std::string(option) + ".txt")));
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"--help", "-h"}));
  // Any other option is a dump's name, as ever.
  const crashtest::Outcome other = crashtest::runChild(FAULTPOST, {"-x"}, dir.path());
  // Code 1 comes from run, which finds no such dump; a wrong number of arguments would give 2. The
  // message goes to standard error, so the output stays empty.
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_TRUE(other.out.empty()) << other.out;
}

}  // namespace
