/*
 * Checks that a dump, whether from a crash or on request, starts the report program beside the
 * executable with the right arguments. The first test runs a copied child program in a temporary
 * folder, where a stub script stands in for the report program and writes down what it was given.
 * The second asks the listener directly for its arguments and program path; the user id there is
 * static state, so the order of the set and clear calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ChildRun.h"
#include "lumora/frame/CrashDumpListener.h"

namespace {

// Records its argument count and arguments, one a line, beside itself.
const char* const kStub =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/argv.out\"\n"
    "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
    "mv \"$out.part\" \"$out\"\n";

// Programs found anywhere else than the program's folder write this instead.
const char* const kDecoy = "#!/bin/sh\necho decoy > \"$(dirname \"$0\")/decoy.out\"\n";

struct ListenerCase {
  const char* name;
  const char* mode;
  const char* user;  // nullptr: not logged in
};

// The space in the folder name shows that the dump path arrives as one argument. The negative id
// shows that its sign survives.
TEST(CrashDumpListener, StartsCrashReportProgramWithDumpPathAndUserId) {
  const ListenerCase cases[] = {
      {"crash after login", "crash", "4711"},
      {"crash before login", "crash", nullptr},
      {"dump on request", "request", "-3"},
  };
  for (const ListenerCase& c : cases) {
    SCOPED_TRACE(c.name);
    crashtest::TempDir dir;
    const std::string bin = dir.path() + "/bin release";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string child = crashtest::copyProgram(LUMORA_CRASH_CHILD, bin, "Lumora.exe");
    crashtest::writeFile(bin + "/faultpost", kStub, 0755);
    // Decoys in the working directory and under the Windows name.
    crashtest::writeFile(dir.path() + "/faultpost", kDecoy, 0755);
    crashtest::writeFile(dir.path() + "/faultpost.exe", kDecoy, 0755);
    crashtest::writeFile(bin + "/faultpost.exe", kDecoy, 0755);

    std::vector<std::string> args{c.mode};
    if (c.user) args.emplace_back(c.user);
    crashtest::Outcome o = crashtest::runChild(child, args, dir.path());
    if (std::string(c.mode) == "crash") {
      EXPECT_TRUE(o.signaled);
      EXPECT_EQ(o.signal, SIGSEGV);
    } else {
      EXPECT_EQ(o.exitCode, 0);
    }
    const auto dumps = crashtest::filesEndingWith(bin, ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind(bin + "/lumora_", 0), 0u) << dumps[0];
    EXPECT_NE(dumps[0].find("_" + std::to_string(o.pid) + "_0.dmp"), std::string::npos) << dumps[0];

    // The stub writes to a side file and renames it, so once argv.out exists it is complete.
    ASSERT_TRUE(crashtest::waitForFile(bin + "/argv.out"));
    // The stub's first line is the argument count: 2 with a user id, 1 without.
    const std::string expected = c.user ? "2\n" + dumps[0] + "\n" + c.user + "\n" : "1\n" + dumps[0] + "\n";
    EXPECT_EQ(crashtest::readFile(bin + "/argv.out"), expected);
    EXPECT_TRUE(crashtest::filesEndingWith(dir.path(), "decoy.out").empty());
    EXPECT_TRUE(crashtest::filesEndingWith(bin, "decoy.out").empty());
  }
}

TEST(CrashDumpListener, ArgumentsFollowTheLoginState) {
  CDumpListener::clearSelfUserId();
  EXPECT_EQ(CDumpListener::arguments("/a b/c d.dmp"), std::vector<std::string>{"/a b/c d.dmp"});
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  CDumpListener::setSelfUserId(-2147483647 - 1);
  EXPECT_EQ(CDumpListener::arguments("/x.dmp"), (std::vector<std::string>{"/x.dmp", "-2147483648"}));
  CDumpListener::clearSelfUserId();
  EXPECT_EQ(CDumpListener::arguments("/x.dmp").size(), 1u);
  CDumpListener listener;
  const std::string program = listener.programPath();
  EXPECT_EQ(program.substr(program.rfind('/')), "/faultpost");
  EXPECT_EQ(program[0], '/');
}

}  // namespace
