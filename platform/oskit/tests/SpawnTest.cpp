/*
 * Starts real child processes and checks what reaches them: their arguments, their open
 * descriptors and the exit codes that come back. Most tests run a small helper that writes its
 * arguments to a file named by the first one and exits with the number written. The link tests
 * check that an address is accepted before any opener program is started.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oskit/LinkOpener.h"
#include "oskit/Path.h"
#include "oskit/Spawn.h"

namespace {

class SpawnTest : public ::testing::Test {
 protected:
  std::string out = "/tmp/oskit_spawn_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  void TearDown() override { unlink(out.c_str()); }

  // Splits the helper's output at the NUL after each argument, so "a\0\0b\0" gives "a", an empty
  // string and "b". A last piece without its NUL is left out, which matters when the file is read
  // while the child still writes.
  std::vector<std::string> echoed() const {
    std::ifstream f(out, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t pos = 0;
    while (pos < all.size()) {
      const size_t end = all.find('\0', pos);
      if (end == std::string::npos) break;
      args.push_back(all.substr(pos, end - pos));
      pos = end + 1;
    }
    return args;
  }
};

TEST_F(SpawnTest, ArgumentsWithBlanksAndQuotesArriveIntact) {
  // Blanks, quotes, "$HOME", "*" and ";" would be changed or acted on by a shell, so they arrive
  // intact only if the list reaches the child directly.
  const std::vector<std::string> args = {
      "plain",
      "with blank",
      "  lead and trail  ",
      "\"double quoted\"",
      "it's",
      "",
      "a\\b\\\"c",
      "$HOME",
      "; echo injected",
      "*",
      "房间",
      "tab\there",
  };
  // The output path goes first and is not echoed, so the exit code equals the size of args, here
  // 12.
  std::vector<std::string> all = {out};
  all.insert(all.end(), args.begin(), args.end());
  int pid = 0;
  std::string error;
  ASSERT_TRUE(Os::spawn("oskit_echoargs", all, &pid, &error)) << error;
  EXPECT_GT(pid, 0);
  EXPECT_EQ(Os::waitProcess(pid), static_cast<int>(args.size()));
  EXPECT_EQ(echoed(), args);
}

TEST_F(SpawnTest, WindowsProgramNameAndExitCode) {
  int pid = 0;
  // The ".exe" ending is dropped to find the helper. One echoed argument gives exit code 1, and a
  // call without any gives 100.
  ASSERT_TRUE(Os::spawn("oskit_echoargs.exe", {out, "x"}, &pid));
  EXPECT_EQ(Os::waitProcess(pid), 1);
  ASSERT_TRUE(Os::spawn("oskit_echoargs", {}, &pid));
  EXPECT_EQ(Os::waitProcess(pid), 100);
  EXPECT_EQ(Os::programPath("faultpost.exe"), Os::programFolder() + "/faultpost");
  EXPECT_EQ(Os::programPath("/usr/bin/env"), "/usr/bin/env");
}

TEST_F(SpawnTest, MissingProgramFailsWithAClearError) {
  // The odd starting value shows that a failed start does not write to pid.
  int pid = -7;
  std::string error;
  EXPECT_FALSE(Os::spawn("no_such_program", {"a"}, &pid, &error));
  EXPECT_EQ(pid, -7);
  EXPECT_NE(error.find("no_such_program"), std::string::npos) << error;
  EXPECT_FALSE(Os::spawn("", {}, nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Os::waitProcess(-1), -1);
}

TEST_F(SpawnTest, ChildWithoutPidIsStartedAndReaped) {
  ASSERT_TRUE(Os::spawn("oskit_echoargs", {out, "bg"}));
  // Without a pid there is nothing to wait on, so the file is polled for up to 500 times 10 ms,
  // about five seconds.
  for (int i = 0; i < 500 && echoed().empty(); ++i) usleep(10000);
  EXPECT_EQ(echoed(), std::vector<std::string>{"bg"});
}

TEST_F(SpawnTest, OnlyTheStandardDescriptorsReachTheChild) {
  // Opened without close-on-exec, this descriptor would pass into the child unless spawn() keeps
  // it out.
  const int fd = open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(fd, 3);
  const std::string inChild = "/proc/self/fd/" + std::to_string(fd);
  int pid = 0;
  // test -e exits with 1 when the path does not exist, so 1 means the child lacks the descriptor.
  // The same check on descriptor 2 must give 0, which proves that the method can see an open one.
  ASSERT_TRUE(Os::spawn("/usr/bin/test", {"-e", inChild}, &pid));
  EXPECT_EQ(Os::waitProcess(pid), 1) << "descriptor " << fd << " is open in the child";
  ASSERT_TRUE(Os::spawn("/usr/bin/test", {"-e", "/proc/self/fd/2"}, &pid));
  EXPECT_EQ(Os::waitProcess(pid), 0);
  close(fd);
}

TEST(LinkOpener, OnlyWebAddressesAreOpened) {
  for (const char* web : {"http://a.example/", "https://a.example/x?y=1", "HTTPS://a.example"})
    EXPECT_TRUE(Os::isWebLink(web)) << web;
  std::string error;
  for (const char* other :
       {"file:///etc/passwd", "/usr/bin/xterm", "\\\\share\\x", "javascript:alert(1)", "httpx://a", "-help", ""}) {
    EXPECT_FALSE(Os::isWebLink(other)) << other;
    // The opener given here exists and succeeds, so a failure can only come from refusing the
    // link. "-help" matters because an opener could take it as an option.
    EXPECT_FALSE(Os::openLink(other, "/bin/true", &error)) << other;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(Os::openLink("https://a.example/", "/bin/true", &error)) << error;
  // An accepted link must still report failure when the opener cannot be started.
  EXPECT_FALSE(Os::openLink("https://a.example/", "/no/such/opener", &error));
}

}  // namespace
