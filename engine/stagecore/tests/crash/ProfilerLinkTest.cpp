/*
 * Checks what Ci::CProfile sends by standing in for the monitor at the other end of a local
 * datagram socket. The fixture picks a title and installs a fake clock; a Monitor binds that
 * title, link.update() sends, and take() splits the datagrams into records. Time moves only when a
 * test changes gNow, so the one-second limit is tested without waiting. gNow lives on from test to
 * test, which is why SetUp advances it instead of resetting it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "oskit/Clock.h"
#include "stagecore/ProfilerLink.h"

namespace {

// Milliseconds, as the link sees them through fakeTicks.
uint32_t gNow = 0;
uint32_t fakeTicks() { return gNow; }

struct Record {
  uint32_t kind;
  std::string bytes;
};

// The cast to unsigned char comes first because a plain char may be signed: a byte 0xFF would
// otherwise widen to 0xFFFFFFFF and fill the higher bytes.
uint32_t le32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// A monitor: a datagram socket bound to the abstract name of a title of this test.
class Monitor {
 public:
  explicit Monitor(const std::string& title) {
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The name starts at the second byte; the zero left in the first one marks an abstract
    // address, which has no file to clean up. The length given to bind must end exactly with the
    // title, since trailing zeros would count as part of the name.
    std::memcpy(addr.sun_path + 1, title.data(), title.size());
    bound = bind(m_fd, reinterpret_cast<sockaddr*>(&addr),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + title.size())) == 0;
  }
  // Closing the socket frees the abstract name, so a later Monitor can bind the same title.
  ~Monitor() { close(m_fd); }
  // Empties the queue without blocking: the socket is non-blocking, so recv returns -1 once
  // nothing is left and the loop ends. The first four bytes become kind, the rest bytes.
  std::vector<Record> take() {
    std::vector<Record> out;
    std::vector<char> buf(70000);
    ssize_t n;
    while ((n = recv(m_fd, buf.data(), buf.size(), 0)) >= 4)
      out.push_back({le32(buf.data()), std::string(buf.data() + 4, static_cast<size_t>(n) - 4)});
    return out;
  }
  bool bound = false;

 private:
  int m_fd = -1;
};

class ProfilerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test processes running side by side from binding the same name.
    title = "vela profiler test " + std::to_string(getpid());
    Ci::CProfile::setServerFrameWndName(title);
    gNow += 10000000;  // far from any earlier test's last sample
    Os::setTickSource(fakeTicks);
  }
  void TearDown() override { Os::setTickSource(nullptr); }
  std::string title;
};

// Builds the expected bytes after the kind: the window id in little-endian order, then the text.
// 0x1234567 gives 67 45 23 01.
std::string withWindow(uint32_t window, const std::string& text) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((window >> (8 * i)) & 0xFF);
  return s + text;
}

TEST_F(ProfilerLinkTest, IntroductionOnceThenAtMostOneSampleASecond) {
  Monitor monitor(title);
  ASSERT_TRUE(monitor.bound);
  Ci::CProfile link(0x1234567);
  EXPECT_EQ(Ci::CProfile::getSingletonPtr(), &link);

  struct Step {
    uint32_t advance;
    const char* text;
    bool sent;
  };
  // The clock stands at 0, 500, 1000, 1999 and 2000 ms after the start. The sample at 1000
  // restarts the interval, so 1999 is 999 ms later and is held back, while 2000 is sent.
  const Step steps[] = {
      {0, "first", true}, {500, "early", false}, {500, "second", true}, {999, "soon", false}, {1, "", true}};
  std::vector<Record> got;
  for (const Step& s : steps) {
    gNow += s.advance;
    link.update(s.text);
    for (auto& r : monitor.take()) got.push_back(r);
  }
  // One introduction and the three samples marked as sent.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, 1u);
  EXPECT_EQ(got[0].bytes, withWindow(0x1234567, ""));
  EXPECT_EQ(got[1].kind, 0u);
  EXPECT_EQ(got[1].bytes, withWindow(0x1234567, "first"));
  EXPECT_EQ(got[2].bytes, withWindow(0x1234567, "second"));
  EXPECT_EQ(got[3].kind, 0u);
  EXPECT_EQ(got[3].bytes.size(), 4u);  // empty sample: the window id only
  EXPECT_TRUE(link.connected());
}

TEST_F(ProfilerLinkTest, MissingMonitorCostsNothingAndReturningOneIsIntroducedAgain) {
  Ci::CProfile link(7);
  link.update("nobody listens");
  EXPECT_FALSE(link.connected());
  {
    // The inner scope ends this monitor before the next update, which then has no receiver and
    // must drop the connection.
    Monitor monitor(title);
    gNow += 1000;
    link.update("a");
    auto got = monitor.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, 1u);
  }
  gNow += 1000;
  link.update("monitor gone");
  EXPECT_FALSE(link.connected());
  Monitor again(title);
  gNow += 1000;
  link.update("b");
  auto got = again.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, 1u);
  EXPECT_EQ(got[1].bytes, withWindow(7, "b"));
}

TEST_F(ProfilerLinkTest, BufferGrowsTo5004AndNeverShrinks) {
  Monitor monitor(title);
  Ci::CProfile link(1);
  EXPECT_EQ(link.bufferSize(), 1024);
  link.update(std::string(5000, 'x'));
  // Four bytes of window id plus 5000 of text.
  EXPECT_EQ(link.bufferSize(), 5004);
  gNow += 1000;
  link.update("short");
  EXPECT_EQ(link.bufferSize(), 5004);
  auto got = monitor.take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].bytes.size(), 5004u);
  // The buffer is still 5004 bytes long, but only the part in use may be sent.
  EXPECT_EQ(got[2].bytes, withWindow(1, "short"));
}

TEST_F(ProfilerLinkTest, TickWrapDoesNotStopSamples) {
  Monitor monitor(title);
  Ci::CProfile link(2);
  gNow = 0xFFFFFF00u;
  link.update("before wrap");
  // Unsigned subtraction gives 0x2F0 - 0xFFFFFF00 = 0x3F0, which is 1008. A comparison of the
  // plain tick values would see time running backwards and hold the sample.
  gNow = 0x000002F0u;  // 1008 ms later across the wrap
  link.update("after wrap");
  auto got = monitor.take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].bytes, withWindow(2, "after wrap"));
}

}  // namespace
