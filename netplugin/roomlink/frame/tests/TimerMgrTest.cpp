/*
 * Drives the timer manager with hand-made ticks instead of real time and checks when its events
 * fire. The ticks run on the test's thread, while an event takes effect on the logic thread, so
 * the tests poll for the changed data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "roomlink/app/LogicThread.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/TimerMgr.h"

using ac::CTimerMgr;

namespace {

// Polls about once a millisecond, up to 5000 times, and asks once more at the end so that a late
// success still counts.
template <class F>
bool waitFor(F done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

class TimerMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ac::CLogicThread::instance().start()); }
  // Timers and thread stop before the data is reset, so no late event changes it for the next
  // test.
  void TearDown() override {
    for (int id = 0; id <= 4; ++id) CTimerMgr::instance().stopTimer(id);
    ac::CLogicThread::instance().stop();
    ac::CMngData::instance().reset();
  }
  ac::CGameTime clock;
};

}  // namespace

TEST_F(TimerMgrTest, ReconnectResetFiresOnceAfterSixtyTicks) {
  ac::CMngData& data = ac::CMngData::instance();
  data.setLobbyReconnects(3);
  CTimerMgr::instance().startTimer(ac::kReconnectReset, 60, true, false);
  for (int i = 0; i < 59; ++i) clock.onTick();
  EXPECT_TRUE(CTimerMgr::instance().isRunning(ac::kReconnectReset));
  clock.onTick();
  EXPECT_FALSE(CTimerMgr::instance().isRunning(ac::kReconnectReset));
  EXPECT_EQ(ac::timertable::size(), 0u);
  EXPECT_TRUE(waitFor([&] { return data.lobbyReconnects() == 0; }));
}

TEST_F(TimerMgrTest, FireNowPostsTheEventAtOnce) {
  ac::CMngData& data = ac::CMngData::instance();
  data.setLobbyReconnects(2);
  CTimerMgr::instance().startTimer(ac::kReconnectReset, 60, true, true);
  EXPECT_TRUE(waitFor([&] { return data.lobbyReconnects() == 0; }));
  EXPECT_TRUE(CTimerMgr::instance().isRunning(ac::kReconnectReset));
  // Starting it again restarts the count.
  for (int i = 0; i < 30; ++i) clock.onTick();
  // 30 ticks before and 59 after make 89, past the timer's 60, so it can still be running only
  // because the restart cleared the count.
  CTimerMgr::instance().startTimer(ac::kReconnectReset, 60, true, false);
  for (int i = 0; i < 59; ++i) clock.onTick();
  EXPECT_TRUE(CTimerMgr::instance().isRunning(ac::kReconnectReset));
}

TEST_F(TimerMgrTest, MachineLoadCountsToItsLimit) {
  CTimerMgr& timers = CTimerMgr::instance();
  for (int i = 0; i < 29; ++i) timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(timers.loadCounter(), 29);
  timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(timers.loadCounter(), 0);
  // The shortened round ends after ten events, and the limit is back at 30 for the next one.
  timers.shortenLoadCountdown();
  for (int i = 0; i < 10; ++i) timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(timers.loadCounter(), 0);
  EXPECT_EQ(timers.loadLimit(), 30);
}
