/*
 * Checks that events release the right number of waiting threads, keep or consume their signal,
 * and time out, and that the tick source can be swapped. Threads started by one helper share one
 * event and count their successful waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "oskit/Clock.h"
#include "oskit/Event.h"

namespace {

// Threads may reach wait() before or after set(); the count is the same because the signal lasts
// until consumed. With 4 waiters on an auto-reset event, one returns true and three time out.
int countReleased(Os::CEvent& ev, int waiters, uint32_t timeoutMs) {
  std::atomic<int> released{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i)
    threads.emplace_back([&] {
      if (ev.wait(timeoutMs)) ++released;
    });
  ev.set();
  for (auto& t : threads) t.join();
  return released;
}

TEST(Event, AutoResetReleasesExactlyOneWaiter) {
  Os::CEvent ev;
  EXPECT_EQ(countReleased(ev, 4, 300), 1);
  // The released waiter consumed the signal.
  EXPECT_FALSE(ev.wait(0));
}

TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
  Os::CEvent ev(true);
  EXPECT_EQ(countReleased(ev, 4, 2000), 4);
  EXPECT_TRUE(ev.wait(0));
  ev.reset();
  EXPECT_FALSE(ev.wait(0));
}

TEST(Event, InitiallySetAndTimeOut) {
  Os::CEvent set(false, true);
  EXPECT_TRUE(set.wait(0));
  EXPECT_FALSE(set.wait(10));
  Os::CEvent unset;
  const uint32_t t0 = Os::tickCount();
  EXPECT_FALSE(unset.wait(30));
  EXPECT_GE(static_cast<uint32_t>(Os::tickCount() - t0), 25u);  // did wait, loosely
}

TEST(Event, InfiniteWaitWakesOnSet) {
  Os::CEvent ev;
  std::thread setter([&] { ev.set(); });
  EXPECT_TRUE(ev.wait(Os::kInfinite));
  setter.join();
}

uint32_t nearWrap() { return 0xFFFFFFF0u; }

TEST(Clock, TickSourceCanBeInjectedAndRestored) {
  Os::setTickSource(&nearWrap);
  EXPECT_EQ(Os::tickCount(), 0xFFFFFFF0u);
  Os::setTickSource(nullptr);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Cut to 32 bits like the tick count, so the unsigned difference below holds across a wrap.
  const uint32_t mono = static_cast<uint32_t>(ts.tv_sec * 1000ull + ts.tv_nsec / 1000000);
  EXPECT_LT(static_cast<uint32_t>(Os::tickCount() - mono), 1000u);
}

}  // namespace
