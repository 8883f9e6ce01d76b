/*
 * Checks the bytes a CConsole writes to a file descriptor: text, framed numbers, colour sequences
 * and the window title. Most cases use a pipe that is drained after each step, so every
 * expectation covers just the output since the last drain. The title needs a real terminal and is
 * tested on a pseudo-terminal pair.
 */
#include "stagecore/Console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A console writing into a pipe; `drain` returns what arrived so far.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds), 0);
    // Without this, drain() would block on an empty pipe, because the write end stays open; now
    // read returns -1 and ends the loop.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    console.setOutputFd(fds[1]);
  }
  void TearDown() override {
    // Closing the console writes a reset sequence, so it has to happen while the descriptors are
    // still open.
    console.enable(false);
    close(fds[0]);
    close(fds[1]);
  }
  std::string drain() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  int fds[2] = {-1, -1};
  Ci::CConsole console;
};

TEST_F(ConsoleTest, WritingWhileClosedDoesNothing) {
  EXPECT_FALSE(console.enable());
  // Every kind of output is tried while closed, to show that none is written or held back for
  // later.
  console << "abc" << 5 << 1.5f << Ci::CConsole::eLightRed;
  console.write("text", 12);
  console.setTitle(L"title");
  EXPECT_EQ(drain(), "");
}

TEST_F(ConsoleTest, NumbersAreFramedByBlanks) {
  console.enable(true);
  ASSERT_TRUE(console.enable());
  console << -5;
  EXPECT_EQ(drain(), " -5 ");
  console << 1.5f;
  EXPECT_EQ(drain(), " 1.500000 ");
  console << std::string("x") << "y";
  EXPECT_EQ(drain(), "xy");
}

TEST_F(ConsoleTest, GbkTextArrivesAsUtf8) {
  console.enable(true);
  console << "你好";  // GBK in the binary
  EXPECT_EQ(drain(), u8"你好");
}

// The low four bits are the text colour and the next four the background. Blue is bit 1 and red
// bit 4 here, the reverse of the escape codes: 4 gives 31, adding 8 for bright makes 12 give 91,
// and 0x1F gives 97 on 44.
TEST_F(ConsoleTest, ColoursBecomeEscapes) {
  struct Case {
    int attributes;
    const char* escape;
  } cases[] = {
      {15, "\033[0;97m"}, {12, "\033[0;91m"}, {14, "\033[0;93m"}, {10, "\033[0;92m"},      {11, "\033[0;96m"},
      {9, "\033[0;94m"},  {7, "\033[0;37m"},  {4, "\033[0;31m"},  {0x1F, "\033[0;97;44m"},
  };
  console.enable(true);
  for (const Case& c : cases) {
    console << static_cast<Ci::CConsole::_eColor>(c.attributes);
    EXPECT_EQ(drain(), c.escape) << c.attributes;
    // write() with explicit attributes sends the colour sequence even though the same colour was
    // set just before.
    console.write("ok", c.attributes);
    EXPECT_EQ(drain(), std::string(c.escape) + "ok") << c.attributes;
  }
}

TEST_F(ConsoleTest, ReopeningAndClosing) {
  console.enable(true);
  console.enable(true);  // already open: nothing happens
  console << "a";
  EXPECT_EQ(drain(), "a");
  console.enable(false);
  EXPECT_FALSE(console.enable());
  // Emptied here so that the next check sees only what is written after closing.
  drain();  // the reset sequence on close
  console << "b";
  EXPECT_EQ(drain(), "");
  // A pipe is no terminal: the title never shows up as a sequence.
  console.setTitle(L"Vivra console");
  console.enable(true);
  console << "c";
  EXPECT_EQ(drain(), "c");
}

// On a terminal the title is set with the window-title sequence.
TEST(ConsoleTerminalTest, TitleOnATerminal) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw;
  tcgetattr(slave, &raw);
  // Raw mode switches off echo and output translation, so the master side reads the bytes exactly
  // as written.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  auto drain = [&] {
    std::string out;
    char buf[512];
    pollfd p{master, POLLIN, 0};
    // The open slave gives no end of file, so 200 ms of silence counts as the end of the output.
    while (poll(&p, 1, 200) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  };
  {
    Ci::CConsole console;
    console.setOutputFd(slave);
    console.setTitle(L"Vivra console");  // kept while closed
    EXPECT_EQ(drain(), "");
    console.enable(true);
    EXPECT_EQ(drain(), "\033]0;Vivra console\007");
    console.setTitle(L"");  // empty: the title stays
    console << Ci::CConsole::eYellow << "x";
    EXPECT_EQ(drain(), "\033[0;93mx");
    console.setTitle(L"\u4f60");
    EXPECT_EQ(drain(), std::string("\033]0;") + u8"\u4f60" + "\007");
  }
  EXPECT_EQ(drain(), "\033[0m");  // closing restores the terminal's colours
  close(slave);
  close(master);
}

}  // namespace
