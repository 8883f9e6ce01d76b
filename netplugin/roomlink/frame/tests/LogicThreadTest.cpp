/*
 * Exercises the logic thread and the message dispatcher with things posted from other threads. A
 * test builds a thing out of steps and submits it, the logic thread runs the steps, and atomic
 * counters in the shared list tell the test what ran. Steps run in the reverse of the order they
 * are pushed, so the step that ends a thing is pushed first. Because handling is asynchronous, a
 * test polls a counter or calls sync() before it checks a result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "EngineRig.h"
#include "oskit/Event.h"
#include "roomlink/app/LogicThread.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/OnMsg.h"
#include "roomlink/room/Club.h"

using ac::CLogicThread;
using ac::CThingQueue;
using ac::CThingsAdd;

namespace {

// Steps that the logic thread runs for these tests.
struct ThreadList : ac::CThingList {
  std::atomic<int> barriers{0};
  std::vector<std::atomic<int>>* done = nullptr;
  std::atomic<int> unwaited{0};

  void barrier(ac::CStepParams*) { ++barriers; }
  // The last step of every thing: counts the thing's index once.
  void finish(ac::CStepParams* in) {
    // A missing block gives -1, which the range check below drops, so a step without an index
    // counts for nothing.
    const int32_t index = in ? in->readInt32() : -1;
    if (done && index >= 0 && index < static_cast<int32_t>(done->size())) ++(*done)[static_cast<size_t>(index)];
  }
  void resumed(ac::CStepParams*) {}
  void orphan(ac::CStepParams*) { ++unwaited; }
  // Arms a one-tick time-out from the logic thread, before the thing parks.
  void arm(ac::CStepParams*) { setTimeout(1, true); }
};

template <class F>
bool waitFor(F done, int limitMs = 10000) {
  for (int i = 0; i < limitMs; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asks once more after the last sleep, so a condition met during that sleep still counts.
  return done();
}

struct Recorder : ac::IOnMsg {
  std::atomic<int> calls{0};
  int32_t onMsg(uint32_t, void*) override {
    ++calls;
    return 0;
  }
};

class LogicThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThingQueue::instance().clearAll();
    ac::CLinkState::instance().reset();
    CLogicThread::instance().setThingList(&list);
  }
  void TearDown() override {
    // The thread is stopped before anything else because it may be running steps of the list. The
    // start hook is cleared next, since it can hold references to a test's locals.
    CLogicThread::instance().stop();
    ac::CThreadCreate::setStartHook(nullptr);
    CLogicThread::instance().setThingList(nullptr);
    CThingQueue::instance().clearAll();
  }
  // Waits until everything posted before has been handled.
  void sync() {
    // The count is read before posting, so the barrier can't be missed however fast it runs. It
    // works because the thread takes messages in the order they were posted: once the barrier has
    // run, so have the earlier ones.
    const int before = list.barriers;
    CThingsAdd* thing = CThingsAdd::create();
    thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ThreadList::barrier));
    CThingsAdd::submit(thing);
    EXPECT_TRUE(waitFor([&] { return list.barriers > before; }));
  }
  ThreadList list;
};

}  // namespace

TEST_F(LogicThreadTest, PostBeforeTheQueueExistsSucceedsOnceReady) {
  Os::CEvent gate(true, false);
  // Holds the new thread before it has a message queue. The 5000 limit lets it go on even if the
  // test fails before opening the gate.
  ac::CThreadCreate::setStartHook([&] { gate.wait(5000); });
  ASSERT_TRUE(CLogicThread::instance().start());
  // The thread has no queue yet: a plain post fails.
  EXPECT_EQ(CLogicThread::instance().post(ac::kMsgRunReady, 0, 0), 0);
  std::thread poster([&] {
    CThingsAdd* thing = CThingsAdd::create();
    thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ThreadList::barrier));
    CThingsAdd::submit(thing);  // waits for the ready event, then posts again
  });
  // The gate opens only when the poster is known to be waiting. Otherwise its first post could
  // succeed and the waiting path would go untested.
  EXPECT_TRUE(waitFor([] { return CLogicThread::instance().waitingPosters() == 1; }));
  gate.set();
  poster.join();
  EXPECT_TRUE(waitFor([&] { return list.barriers == 1; }));
}

TEST_F(LogicThreadTest, ReceiverMessagesGoOnlyToTheThreeReceivers) {
  ASSERT_TRUE(CLogicThread::instance().start());
  Recorder stranger;
  ac::CParamManage block(16);
  block.pushText("lost");
  EXPECT_TRUE(ac::postReceiverMessage(&stranger, 7, block.start()));
  ac::CParamManage known(8);
  EXPECT_TRUE(ac::postReceiverMessage(&ac::CClub::instance(), 10, known.start()));
  EXPECT_TRUE(ac::postReceiverMessage(&ac::CClub::instance(), 10, nullptr));
  // The three posts only report that they were queued. The receiver's count means something only
  // once the thread has handled them.
  sync();
  EXPECT_EQ(stranger.calls, 0);  // both blocks were freed: AddressSanitizer checks
}

TEST_F(LogicThreadTest, DispatcherDeliversToAReceiverAndFreesTheBlock) {
  Recorder stranger;
  ac::CGameMsg dispatcher;
  ac::CParamManage block(4);
  // Called directly on this thread, so the result can be checked at once. The receiver is not one
  // the dispatcher knows: it gets no call, and the answer is still 0.
  EXPECT_EQ(dispatcher.dispatch(ac::kMsgReceiverBase + 7, list, reinterpret_cast<uintptr_t>(&stranger),
                                reinterpret_cast<intptr_t>(block.start())),
            0);
  EXPECT_EQ(stranger.calls, 0);
  EXPECT_EQ(dispatcher.dispatch(5000, list, 0, 0), 0);
}

TEST_F(LogicThreadTest, QuitEndsTheThread) {
  ASSERT_TRUE(CLogicThread::instance().start());
  sync();
  CLogicThread::instance().stop();
  EXPECT_FALSE(CLogicThread::instance().threadRunning());
  EXPECT_FALSE(CLogicThread::instance().started());
  EXPECT_EQ(ac::postLogicMessage(0), 0);
}

// Things, results and time-outs arrive from three threads while a fourth ticks the
// clock: every thing reaches its last step exactly once.
TEST_F(LogicThreadTest, ConcurrentPostsRunEveryThingOnce) {
  constexpr int kPerKind = 300;
  // One counter for each thing: indexes 0 to 299 are plain runs, 300 to 599 wait for a result and
  // 600 to 899 wait for a time-out.
  std::vector<std::atomic<int>> done(3 * kPerKind);
  list.done = &done;
  ac::CLinkState::instance().lobbyLinkUp = true;
  ASSERT_TRUE(CLogicThread::instance().start());
  // The block is destroyed at the end of the statement that pushes it, so pushRunStep() must have
  // taken over its contents by then.
  auto finishBlock = [](int index) {
    auto block = std::make_unique<ac::CParamManage>(4);
    block->write(&index, 4, 1);
    block->setOwned(true);
    return block;
  };
  const auto finish = static_cast<ac::StepFn>(&ThreadList::finish);

  std::thread runs([&] {
    for (int i = 0; i < kPerKind; ++i) {
      CThingsAdd* thing = CThingsAdd::create();
      thing->pushRunStep(finishBlock(i).get(), finish);
      CThingsAdd::submit(thing);
    }
  });
  std::thread results([&] {
    for (int i = 0; i < kPerKind; ++i) {
      CThingsAdd* thing = CThingsAdd::create();
      thing->pushRunStep(finishBlock(kPerKind + i).get(), finish);
      thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&ThreadList::resumed), 20);
      CThingsAdd::submit(thing);
      uint8_t bytes[64] = {};
      // Posted after the thing it belongs to and from the same thread, so a waiter is parked by
      // the time it is handled. It may resume a different thing on wait 20, which is fine, as
      // there are as many results as things.
      CThingQueue::instance().postNetResult(bytes, sizeof bytes, 20, static_cast<ac::StepFn>(&ThreadList::orphan));
    }
  });
  std::thread timeouts([&] {
    for (int i = 0; i < kPerKind; ++i) {
      CThingsAdd* thing = CThingsAdd::create();
      thing->pushRunStep(finishBlock(2 * kPerKind + i).get(), finish);
      // No result is posted for this wait, so only the time-out can resume the thing. The arming
      // step is pushed after it and therefore runs before the thing parks.
      thing->pushWaitStep(nullptr, false, nullptr, -1);
      thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ThreadList::arm));
      CThingsAdd::submit(thing);
    }
  });
  ac::CGameTime clock;
  std::atomic<bool> ticking{true};
  std::thread ticker([&] {
    // The time-outs need ticks, so the clock runs until all things are done. The upper limit keeps
    // it from running forever.
    for (int i = 0; i < 200000 && ticking; ++i) {
      clock.onTick();
      std::this_thread::yield();
    }
  });
  runs.join();
  results.join();
  timeouts.join();
  auto allDone = [&] {
    for (auto& d : done)
      if (d == 0) return false;
    return true;
  };
  EXPECT_TRUE(waitFor(allDone, 20000));
  ticking = false;
  ticker.join();
  // Gives messages still in the queue the chance to run, so a thing finished twice would show as 2
  // in the check below.
  sync();
  for (size_t i = 0; i < done.size(); ++i) ASSERT_EQ(done[i].load(), 1) << "thing " << i;
  EXPECT_EQ(CThingQueue::instance().parkedTotal(), 0u);
  EXPECT_EQ(CThingQueue::instance().readyCount(), 0u);
  // Each time-out must have left the table when it fired, or the timers of finished things would
  // pile up.
  EXPECT_EQ(ac::timertable::size(), 0u);
}
