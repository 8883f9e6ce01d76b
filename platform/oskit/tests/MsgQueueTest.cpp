/*
 * Exercises a queue that passes small messages between threads, both through blocking and peeking
 * reads and through a descriptor that poll() can watch. Each queue test builds its own queue,
 * posts to it and checks what comes out, in which order and whether anything is left. The last
 * test covers the separate name-to-id lookup, whose answers must agree between threads.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "oskit/Clock.h"
#include "oskit/Message.h"
#include "oskit/MsgQueue.h"

namespace {

// The zero timeout makes poll() report the state of this instant, so a "not readable" answer does
// not block the test.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(MsgQueue, PostedMessageWakesAWaitingThread) {
  Os::CMsgQueue q;
  Os::Msg got{};
  std::thread receiver([&] { EXPECT_TRUE(q.get(got, 5000)); });
  q.post(0x0400, 7, -9);
  // Only after the join may this thread read got, because the receiver writes it.
  receiver.join();
  EXPECT_EQ(got.message, 0x0400u);
  EXPECT_EQ(got.wParam, 7u);
  EXPECT_EQ(got.lParam, -9);
}

TEST(MsgQueue, GetWithTimeOutReturnsWithoutAMessage) {
  Os::CMsgQueue q;
  Os::Msg m{};
  const uint32_t t0 = Os::tickCount();
  EXPECT_FALSE(q.get(m, 40));
  // Unsigned subtraction gives the right span even if the tick counter wraps between the two
  // readings.
  const uint32_t waited = Os::tickCount() - t0;
  EXPECT_GE(waited, 35u);  // loose bounds only
  EXPECT_LT(waited, 5000u);
  EXPECT_FALSE(q.waitForMessage(0));
}

TEST(MsgQueue, OrderPeekAndPointerWideParameters) {
  Os::CMsgQueue q;
  int object = 0;
  // An address and INTPTR_MIN need the full pointer width, so a parameter cut to 32 bits on a
  // 64-bit machine would not come back equal.
  q.post(1, reinterpret_cast<uintptr_t>(&object), INTPTR_MIN);
  q.post(2);
  Os::Msg m{};
  ASSERT_TRUE(q.peek(m, false));
  EXPECT_EQ(m.message, 1u);
  EXPECT_EQ(q.size(), 2u);
  ASSERT_TRUE(q.peek(m, true));
  EXPECT_EQ(reinterpret_cast<int*>(m.wParam), &object);
  EXPECT_EQ(m.lParam, INTPTR_MIN);
  ASSERT_TRUE(q.get(m, 0));
  EXPECT_EQ(m.message, 2u);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_FALSE(q.peek(m, true));
}

TEST(MsgQueue, FdIsReadableExactlyWhileMessagesWait) {
  Os::CMsgQueue q;
  ASSERT_GE(q.fd(), 0);
  EXPECT_FALSE(readable(q.fd()));
  q.post(1);
  q.post(2);
  EXPECT_TRUE(readable(q.fd()));
  Os::Msg m{};
  // One of the two messages is left after this, so the descriptor must stay readable until the
  // removing peek below takes the last one.
  q.get(m, 0);
  EXPECT_TRUE(readable(q.fd()));
  q.peek(m, false);
  EXPECT_TRUE(readable(q.fd()));
  q.peek(m, true);
  EXPECT_FALSE(readable(q.fd()));
}

TEST(MsgQueue, ManyPostersLoseNothing) {
  Os::CMsgQueue q;
  std::vector<std::thread> posters;
  for (uint32_t t = 0; t < 4; ++t)
    posters.emplace_back([&q, t] {
      for (uint32_t i = 0; i < 500; ++i) q.post(t, i);
    });
  std::vector<uintptr_t> last(4, 0);
  // A poster's first message has no predecessor to compare with, and the 0 in last could not be
  // told from a received 0.
  std::vector<bool> seen(4, false);
  Os::Msg m{};
  // Four posters send 500 messages each, which makes the 2000 taken here. Messages of different
  // posters may interleave freely.
  for (int n = 0; n < 2000; ++n) {
    ASSERT_TRUE(q.get(m, 5000));
    ASSERT_LT(m.message, 4u);
    if (seen[m.message]) {
      EXPECT_EQ(m.wParam, last[m.message] + 1);  // per-poster order kept
    }
    seen[m.message] = true;
    last[m.message] = m.wParam;
  }
  for (auto& t : posters) t.join();
  EXPECT_EQ(q.size(), 0u);
  EXPECT_FALSE(readable(q.fd()));
}

TEST(RegisterMessage, OneStableIdPerNameFromAnyThread) {
  const uint32_t send = Os::registerMessage("WM_SENDMSG");
  EXPECT_GE(send, 0xC000u);
  EXPECT_LE(send, 0xFFFFu);
  EXPECT_EQ(Os::registerMessage("WM_SENDMSG"), send);
  EXPECT_EQ(Os::registerMessage("wm_sendmsg"), send);
  EXPECT_NE(Os::registerMessage("WM_OTHERMSG"), send);
  EXPECT_EQ(Os::registerMessage(""), 0u);

  std::vector<std::thread> threads;
  std::vector<uint32_t> ids(8);
  // t % 2 gives eight threads only two names, so four threads compete for each and exactly two ids
  // may result.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&ids, t] { ids[t] = Os::registerMessage("WM_RACE_" + std::to_string(t % 2)); });
  for (auto& t : threads) t.join();
  const std::set<uint32_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), 2u);
  EXPECT_EQ(distinct.count(0), 0u);
}

}  // namespace
