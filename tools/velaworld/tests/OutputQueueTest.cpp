// A link's output queue: its own bytes and frames shared with other queues leave in the
// order queued, through partial writes; a shared frame is held, not copied, until every
// queue has written it, and counts in each queue's size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "velaworld/world/OutputQueue.h"

namespace worldtest {
namespace {

using velaworld::OutputQueue;
using worldwire::Bytes;

class OutputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // A small send buffer: writes end part-way.
    const int size = 4096;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // Everything the queue writes, read at the other end until it is empty.
  Bytes drain(OutputQueue& q) {
    Bytes got;
    uint8_t buf[1000];
    for (int round = 0; !q.empty() && round < 100000; ++round) {
      const ssize_t sent = q.sendTo(ends[0]);
      EXPECT_TRUE(sent > 0 || errno == EAGAIN);
      const ssize_t n = ::recv(ends[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    for (ssize_t n; (n = ::recv(ends[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;) got.insert(got.end(), buf, buf + n);
    return got;
  }
  int ends[2] = {-1, -1};
};

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

TEST_F(OutputQueueTest, OwnAndSharedBytesLeaveInOrderAndTheSharedFrameIsHeldOnce) {
  const auto shared = std::make_shared<const Bytes>(pattern(100000, 3));
  OutputQueue a, b;
  a.append(pattern(10, 1));
  a.appendShared(shared);
  EXPECT_TRUE(a.appendWith([](Bytes& tail) {
    tail.push_back(0xEE);
    return true;
  }));
  a.append(pattern(20, 2));
  b.appendShared(shared);
  EXPECT_EQ(shared.use_count(), 3) << "one buffer, held by both queues";
  EXPECT_EQ(a.size(), 10u + 100000 + 1 + 20);
  EXPECT_EQ(b.size(), 100000u) << "the shared frame counts in each queue";

  Bytes expected = pattern(10, 1);
  expected.insert(expected.end(), shared->begin(), shared->end());
  expected.push_back(0xEE);
  const Bytes tail = pattern(20, 2);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(drain(a), expected);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(shared.use_count(), 2) << "let go once written";
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace worldtest
