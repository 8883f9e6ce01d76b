#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "oskit/Event.h"
#include "oskit/TimerQueue.h"

namespace {

using namespace std::chrono_literals;

// A clock moved by hand; the timer queue sees it through an injected "now".
struct ManualClock {
  std::atomic<int64_t> ms{0};
  Os::CTimerQueue::TimePoint now() const {
    return Os::CTimerQueue::TimePoint(std::chrono::milliseconds(1000000 + ms.load()));
  }
};

class TimerQueueTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Os::CTimerQueue queue{[this] { return clock.now(); }};

  void advance(int64_t ms) {
    clock.ms += ms;
    queue.poke();
  }
  // Timers run in order of their due time: once a timer due now has run, every
  // earlier timer has run and no later one has.
  void settle() {
    Os::CEvent done;
    ASSERT_NE(queue.addOneShot(0, [&] { done.set(); }), 0u);
    ASSERT_TRUE(done.wait(5000));
  }
};

TEST_F(TimerQueueTest, OneShotRunsOnceWhenDue) {
  std::atomic<int> calls{0};
  queue.addOneShot(100, [&] { ++calls; });
  advance(99);
  settle();
  EXPECT_EQ(calls, 0);
  advance(1);
  settle();
  EXPECT_EQ(calls, 1);
  advance(500);
  settle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(queue.size(), 0u);
}

TEST_F(TimerQueueTest, PeriodicRunsEachPeriodAndCollapsesAStall) {
  std::atomic<int> calls{0};
  queue.addPeriodic(10, [&] { ++calls; });
  advance(10);
  settle();
  EXPECT_EQ(calls, 1);
  advance(10);
  settle();
  EXPECT_EQ(calls, 2);
  advance(35);  // three and a half periods late: one call, then back on the grid
  settle();
  EXPECT_EQ(calls, 3);
  advance(4);  // t = 59, next due at 60
  settle();
  EXPECT_EQ(calls, 3);
  advance(1);
  settle();
  EXPECT_EQ(calls, 4);
}

TEST_F(TimerQueueTest, RefusedTimersGiveIdZero) {
  EXPECT_EQ(queue.addPeriodic(0, [] {}), 0u);
  EXPECT_EQ(queue.addOneShot(5, Os::CTimerQueue::Callback()), 0u);
  const uint32_t a = queue.addOneShot(5, [] {});
  const uint32_t b = queue.addPeriodic(5, [] {});
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

TEST_F(TimerQueueTest, CancelledTimerNeverRuns) {
  std::atomic<int> calls{0};
  const uint32_t id = queue.addPeriodic(10, [&] { ++calls; });
  queue.cancel(id);
  queue.cancel(id);     // twice is harmless
  queue.cancel(12345);  // unknown id too
  advance(100);
  settle();
  EXPECT_EQ(calls, 0);
}

TEST_F(TimerQueueTest, CancelFromInsideTheCallbackDoesNotBlock) {
  std::atomic<int> calls{0};
  std::atomic<uint32_t> id{0};
  Os::CEvent idSet(true);
  id = queue.addPeriodic(10, [&] {
    idSet.wait(5000);
    ++calls;
    queue.cancel(id);
  });
  idSet.set();
  advance(10);
  settle();
  advance(100);
  settle();
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerQueueTest, CancelWaitsForARunningCallback) {
  Os::CEvent entered, release;
  std::atomic<bool> finished{false};
  const uint32_t id = queue.addOneShot(0, [&] {
    entered.set();
    release.wait(5000);
    finished = true;
  });
  advance(0);
  ASSERT_TRUE(entered.wait(5000));
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    queue.cancel(id);
    cancelled = true;
    EXPECT_TRUE(finished);  // the callback had returned before cancel did
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(cancelled);
  release.set();
  canceller.join();
  EXPECT_TRUE(cancelled);
}

TEST(TimerQueueRealClock, OneShotFiresAndDestructorStopsPendingTimers) {
  Os::CEvent fired;
  {
    Os::CTimerQueue q;
    q.addOneShot(5, [&] { fired.set(); });
    q.addPeriodic(1000000, [] {});
    EXPECT_TRUE(fired.wait(5000));
  }  // the destructor returns with a timer still pending
  SUCCEED();
}

}  // namespace
