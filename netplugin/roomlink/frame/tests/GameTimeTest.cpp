/*
 * Drives timers by hand and checks at which tick each one fires. A started timer enters a table
 * shared by the whole process, and a clock's onTick() counts down what it finds there, so a timer
 * is never handed to a clock. Timers left in the table would leak into the next case, so each case
 * takes its own out. Only the last case uses a real clock thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "roomlink/frame/GameTime.h"

namespace {

struct CountingTimer : ac::CTimerBase {
  int fired = 0;
  std::vector<int> firedAt;
  int* tick = nullptr;
  void onTime() override {
    ++fired;
    if (tick) {
      firedAt.push_back(*tick);
    }
  }
};

}  // namespace

TEST(GameTimeTest, TimersFireByTheirCount) {
  struct Case {
    const char* name;
    int period;
    bool oneShot;
    int fireInAt;   // tick after which fireIn(5) is called, -1 for none
    int restartAt;  // tick after which start() is called again, -1 for none
    std::vector<int> expected;
  };
  // fireIn() replaces just the running countdown: called after tick 2 it fires at 7, then the
  // period of 15 gives 22 and 37. Starting again after tick 10 drops the ticks already counted,
  // giving 25 and 40.
  const Case cases[] = {
      {"periodic", 15, false, -1, -1, {15, 30, 45}},
      {"fireIn 5 on period 15", 15, false, 2, -1, {7, 22, 37}},
      {"one-shot fires once", 10, true, -1, -1, {10}},
      {"restart restarts the count", 15, false, -1, 10, {25, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ac::CGameTime clock;
    int tick = 0;
    CountingTimer timer;
    timer.tick = &tick;
    ASSERT_TRUE(timer.start(c.period, c.oneShot));
    // The timer reads this same variable through its pointer, so it must hold the new tick before
    // onTick() runs.
    for (tick = 1; tick <= 45; ++tick) {
      clock.onTick();
      if (tick == c.fireInAt) {
        EXPECT_TRUE(timer.fireIn(5));
      }
      if (tick == c.restartAt) timer.start(c.period, c.oneShot);
    }
    EXPECT_EQ(timer.firedAt, c.expected);
    EXPECT_EQ(ac::timertable::contains(&timer), !c.oneShot);
    EXPECT_EQ(timer.isRunning(), !c.oneShot);
    timer.stop();
  }
}

TEST(GameTimeTest, StopAndFireInNeedARegisteredTimer) {
  CountingTimer timer;
  EXPECT_FALSE(timer.stop());
  EXPECT_FALSE(timer.fireIn(3));
  timer.start(4, false);
  EXPECT_TRUE(timer.stop());
  EXPECT_FALSE(timer.isRunning());
}

TEST(GameTimeTest, StoppingTheClockRemovesEveryTimer) {
  ac::MMTimer::setManualTicks(true);
  {
    ac::CGameTime clock;
    EXPECT_TRUE(clock.start(1000, false));
    EXPECT_FALSE(clock.start(1000, false));
    CountingTimer a, b;
    a.start(1, false);
    b.start(2, true);
    EXPECT_EQ(ac::timertable::size(), 2u);
    EXPECT_TRUE(clock.stop());
    EXPECT_FALSE(clock.stop());
    EXPECT_EQ(ac::timertable::size(), 0u);
    // With its period of 1, timer `a` would fire on this tick if it were still in the table.
    clock.onTick();
    EXPECT_EQ(a.fired, 0);
  }
  ac::MMTimer::setManualTicks(false);
}

TEST(GameTimeTest, RealClockTicksOnItsThread) {
  struct Probe : ac::CGameTime {
    std::atomic<int> ticks{0};
    void onTick() override { ++ticks; }
  } probe;
  ASSERT_TRUE(probe.start(1, false));
  for (int i = 0; i < 2000 && probe.ticks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(probe.MMTimer::stop());
  EXPECT_GE(probe.ticks.load(), 3);
}
