/*
 * Checks when reactor timers fire, how they are replaced or cancelled, and how the loop ends.
 * Handlers are registered under their timer id and log each firing; the first two tests step the
 * fake clock and call RunDueTimers, while the last lets RunOnce wait.
 */
#include "wiretalk/transport/Reactor.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"

namespace {

struct Tick : ac::TMEventHandler {
  explicit Tick(int32_t id) { setTimerId(id); }
  void HandleTimeout() override { fired.push_back(testclock::Now()); }
  std::vector<int64_t> fired;
};

TEST(ReactorTimers, FireStrictlyAfterTheirInterval) {
  testclock::Scope clock(5000);
  ac::SltReactor reactor;
  Tick tick(4);
  tick.setReactor(&reactor);
  reactor.ScheduleTimer(&tick, 3);
  for (int64_t t = 5000; t <= 5012; ++t) {
    testclock::Now() = t;
    reactor.RunDueTimers();
    reactor.RunDueTimers();  // a second check in the same second does nothing
  }
  // With interval 3 from 5000, exactly 3 seconds at 5003 is not enough; 5004 fires and restarts
  // the count from there.
  const std::vector<int64_t> want = {5004, 5008, 5012};
  EXPECT_EQ(tick.fired, want);
}

TEST(ReactorTimers, RescheduleRestartsButKeepsFirstHandler) {
  testclock::Scope clock(100);
  ac::SltReactor reactor;
  Tick first(2), second(2);
  reactor.ScheduleTimer(&first, 5);
  testclock::Now() = 103;
  // Same id, so the count restarts at 103 with interval 1: due at 105, when the old interval of 5
  // would not be exceeded.
  reactor.ScheduleTimer(&second, 1);
  testclock::Now() = 105;
  reactor.RunDueTimers();
  EXPECT_EQ(first.fired.size(), 1u);
  EXPECT_TRUE(second.fired.empty());
  first.setReactor(&reactor);
  first.HandleClose();  // cancels its timer
  EXPECT_FALSE(reactor.HasTimer(2));
}

TEST(ReactorTimers, LoopWaitsForTheNearestTimerAndStops) {
  ac::SltReactor reactor;
  Tick tick(1);
  reactor.ScheduleTimer(&tick, 0);
  // Interval 0 is due one second after scheduling: the blocking turn returns by then.
  int turns = 0;
  // The cap of 50 turns makes a timer that does not fire fail the test instead of hanging it.
  while (tick.fired.empty() && turns < 50) {
    reactor.RunOnce(3000);
    ++turns;
  }
  EXPECT_EQ(tick.fired.size(), 1u);
  reactor.Stop();
  EXPECT_FALSE(reactor.RunOnce(1000));
}

}  // namespace
