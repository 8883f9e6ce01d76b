/*
 * Drives the timer by calling processTimer in the test's own thread and counting the ticks its
 * listener receives. One call waits for a due tick, a posted wake or the end of its own limited
 * wait, whichever applies. Several tests sleep past one period first, so that a tick is already
 * due when the call is made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "basekit/CTimerEx.h"

namespace {

using namespace std::chrono_literals;

struct CountingListener : Co::ITimerListener {
  void onTimer() override { ++ticks; }
  int ticks = 0;
};

class CTimerExTest : public ::testing::Test {
 protected:
  void SetUp() override { timer.setListener(&listener); }
  // Declared before the timer, so it is destroyed after it and the pointer the timer holds stays
  // valid.
  CountingListener listener;
  Co::CTimerEx timer;
};

TEST_F(CTimerExTest, TwentyMillisecondsGiveAboutFiftyTicksASecond) {
  timer.setTimer(20);
  const auto end = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < end) timer.processTimer();
  // Fifty ticks are expected; the bounds allow half as many either way for a busy machine.
  EXPECT_GE(listener.ticks, 25);
  EXPECT_LE(listener.ticks, 75);
}

TEST_F(CTimerExTest, PostedWakeReturnsWithoutATickAndKeepsTheTickPending) {
  // With a period of 200 ms and a sleep of 250 ms exactly one tick is due; the next comes at 400
  // ms.
  timer.setTimer(200);
  std::this_thread::sleep_for(250ms);  // one period has elapsed
  timer.postWake();
  timer.processTimer();
  EXPECT_EQ(listener.ticks, 0);
  timer.processTimer();
  EXPECT_EQ(listener.ticks, 1);
}

TEST_F(CTimerExTest, WakeFromAnotherThreadEndsTheWait) {
  // The period is a minute, so no tick can be what ends the waits below.
  timer.setTimer(60000);
  std::thread poster([this] {
    std::this_thread::sleep_for(3ms);
    timer.postWake();
  });
  timer.processTimer();
  // The thread uses the fixture and must be joined before the test ends; destroying a joinable
  // std::thread terminates the program.
  poster.join();
  EXPECT_EQ(listener.ticks, 0);
  // The wake is used up: the next wait ends by itself, still without a tick.
  timer.processTimer();
  EXPECT_EQ(listener.ticks, 0);
}

TEST_F(CTimerExTest, WithoutAListenerATickIsConsumed) {
  timer.setListener(nullptr);
  timer.setTimer(200);
  std::this_thread::sleep_for(250ms);
  timer.processTimer();
  timer.setListener(&listener);
  // The tick due at 200 ms was used up by the call above, so setting the listener late does not
  // deliver it.
  timer.processTimer();
  EXPECT_EQ(listener.ticks, 0);
}

TEST_F(CTimerExTest, WithoutATimerNothingIsCalled) {
  timer.processTimer();
  EXPECT_FALSE(timer.isRunning());
  timer.setTimer(20);
  EXPECT_TRUE(timer.isRunning());
  timer.killTimer();
  // A second kill must be harmless.
  timer.killTimer();
  EXPECT_FALSE(timer.isRunning());
  std::this_thread::sleep_for(50ms);
  timer.processTimer();
  EXPECT_EQ(listener.ticks, 0);
}

TEST_F(CTimerExTest, SetTimerAfterKillTimerTicksAgain) {
  timer.setTimer(20);
  timer.killTimer();
  timer.setTimer(5);
  // The deadline only stops the loop if no tick ever comes.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (listener.ticks == 0 && std::chrono::steady_clock::now() < end) timer.processTimer();
  EXPECT_GE(listener.ticks, 1);
}

}  // namespace
