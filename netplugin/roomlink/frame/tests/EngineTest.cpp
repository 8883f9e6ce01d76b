/*
 * Drives the step engine by hand: a test builds a thing, submits it, ticks its own CGameTime or
 * posts a result or link event, and lets pump run everything to rest. Most steps leave traces of
 * the form name:result:kind, where kind is 0 for Wait, 1 for Resumed, 2 for Run and 3 for Rerun,
 * so B:9999:2 is step B run normally after a time-out. The queue and the link state are shared
 * singletons, so the tests rely on the fixture's reset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineRig.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/Log.h"
#include "support/TempDir.h"

using namespace rig;
using ac::CThingQueue;
using ac::CThingsAdd;
using Calls = std::vector<std::string>;

namespace {

// Steps are pushed in the order listed, so the last one listed runs first.
CThingsAdd* build(std::initializer_list<ac::StepFn> runSteps) {
  CThingsAdd* thing = CThingsAdd::create();
  for (ac::StepFn step : runSteps) thing->pushRunStep(nullptr, step);
  return thing;
}

void putInt(ac::CParamManage& block, int32_t value) { block.write(&value, 4, 1); }

}  // namespace

TEST_F(EngineTest, StepsRunInReverseOrderOfPushing) {
  CThingsAdd::submit(build({fn(&TestList::stepA), fn(&TestList::stepB), fn(&TestList::stepC)}));
  pump(list);
  EXPECT_EQ(list.calls, (Calls{"C:0:2", "B:0:2", "A:0:2"}));
  EXPECT_EQ(CThingQueue::instance().readyCount(), 0u);
}

TEST_F(EngineTest, StepThatPushesRunsAgainAfterItsStepsUnlessItPoppedItself) {
  CThingsAdd::submit(build({fn(&TestList::stepC), fn(&TestList::pusher)}));
  pump(list);
  // pusher leaves A and B above itself, so B and A run before it is reached again. Its second run
  // has kind 3, pushes nothing and lets C follow.
  EXPECT_EQ(list.calls, (Calls{"P:0:2", "B:0:2", "A:0:2", "P:0:3", "C:0:2"}));

  list.calls.clear();
  CThingsAdd::submit(build({fn(&TestList::stepC), fn(&TestList::selfPopper)}));
  pump(list);
  // selfPopper has to pop before it pushes, because a push marks the steps as changed and popStep
  // then refuses. A and B land directly on C, and S does not come back.
  EXPECT_EQ(list.calls, (Calls{"S:0:2", "B:0:2", "A:0:2", "C:0:2"}));
}

TEST_F(EngineTest, WithoutCurrentThingOperationsDoNothing) {
  EXPECT_EQ(list.currentKind(), 4);
  EXPECT_EQ(list.resultPtr()->code, 0);
  EXPECT_FALSE(list.pushRunStep(fn(&TestList::stepA), nullptr));
  EXPECT_FALSE(list.popStep());
  EXPECT_EQ(list.setResult(5), nullptr);
  // The shared zero behind resultPtr must not have taken the 5.
  EXPECT_EQ(list.resultPtr()->code, 0);
  EXPECT_EQ(list.resultData()->readInt32(), 0);
}

TEST_F(EngineTest, ThingWithoutStepsIsDestroyedAndWaitStepsAreRefusedOnceFailed) {
  CThingsAdd::submit(CThingsAdd::create(8, "abcdefg"));  // ASan sees the destruction
  CThingsAdd* thing = CThingsAdd::create();
  thing->setResult(3);
  // Result 3 refuses the wait step but not the run step, which then sees the 3.
  EXPECT_FALSE(thing->pushWaitStep(nullptr, false, nullptr, -1));
  EXPECT_TRUE(thing->pushRunStep(nullptr, fn(&TestList::stepA)));
  CThingsAdd::submit(thing);
  pump(list);
  EXPECT_EQ(list.calls, (Calls{"A:3:2"}));
}

TEST_F(EngineTest, ThingDataAndStepParametersAreCopies) {
  char data[] = "creator";
  CThingsAdd* thing = CThingsAdd::create(sizeof data, data);
  data[0] = 'X';
  ac::CParamManage block(4);
  putInt(block, 77);
  thing->pushRunStep(&block, fn(&TestList::readStep));
  *reinterpret_cast<int32_t*>(block.start()) = 1;
  ASSERT_NE(thing->data(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(thing->data()), "creator");
  CThingsAdd::submit(thing);
  pump(list);
  // The 0 is resultBytes: the 77 came as a step parameter, not as a network result.
  EXPECT_EQ(list.calls, (Calls{"R77/0"}));
  ac::CParamManage::freeBlock(block.start());
}

// One engine case: what the links are, what is built, what comes in, what the steps saw.
struct EngineCase {
  const char* name;
  void (*run)(TestList& list, ac::CGameTime& clock);
  Calls expected;
};

void roomWaitWithLinkDown(TestList& list, ac::CGameTime&) {
  CThingsAdd* thing = build({fn(&TestList::stepA)});
  thing->pushWaitStep(nullptr, false, fn(&TestList::waitStep), 65);
  thing->pushRunStep(nullptr, fn(&TestList::stepB));
  thing->pushWaitStep(nullptr, false, fn(&TestList::waitStep), 65);
  CThingsAdd::submit(thing);
  // The top wait step needs a link that reset left down, so submit gives the thing 10000 and the
  // ready list instead of parking it.
  EXPECT_EQ(CThingQueue::instance().readyCount(), 1u);
  EXPECT_EQ(CThingQueue::instance().parkedTotal(), 0u);
  pump(list);
}

void twoWaitersOneResult(TestList& list, ac::CGameTime&) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  for (int i = 0; i < 2; ++i) {
    CThingsAdd* thing = build({fn(&TestList::stepA)});
    thing->pushWaitStep(nullptr, false, fn(&TestList::readStep), 25);
    CThingsAdd::submit(thing);
  }
  EXPECT_EQ(CThingQueue::instance().parkedCount(25), 2u);
  int32_t bytes[3] = {41, 2, 3};
  // stepC must not show up in the trace, since a result's callback is dropped when things wait for
  // its id. The first thing runs on through A before the second is resumed.
  CThingQueue::instance().postNetResult(bytes, sizeof bytes, 25, fn(&TestList::stepC));
  pump(list);
}

void resultWithoutWaiter(TestList& list, ac::CGameTime&) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CParamManage block(4);
  putInt(block, 5);
  CThingQueue::instance().postNetResult(&block, 25, fn(&TestList::readStep));
  // The queue made its copy when the result was posted, so the block can go before pump. With
  // nobody parked on 25, readStep gets the bytes as its own parameters and resultBytes stays 0.
  ac::CParamManage::freeBlock(block.start());
  pump(list);
}

void exclusiveWaitReplaces(TestList& list, ac::CGameTime&) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  for (int i = 0; i < 2; ++i) {
    CThingsAdd* thing = build({fn(&TestList::stepA)});
    thing->pushWaitStep(nullptr, false, fn(&TestList::waitStep), 30);
    CThingsAdd::submit(thing);
  }
  CThingsAdd* last = build({fn(&TestList::stepC)});
  // Parking this one destroys the two things before it, so their A steps never run. The trace
  // holds only W, resumed with kind 1, and C.
  last->pushWaitStep(nullptr, true, fn(&TestList::waitStep), 30);
  CThingsAdd::submit(last);
  EXPECT_EQ(CThingQueue::instance().parkedCount(30), 1u);
  CThingQueue::instance().postNetResult(nullptr, 0, 30, fn(&TestList::stepB));
  pump(list);
}

void pauseEndsByTimeout(TestList& list, ac::CGameTime& clock) {
  CThingsAdd* thing = build({fn(&TestList::timerState)});
  thing->pushWaitStep(nullptr, false, nullptr, -1);
  thing->setTimeout(60, true, "pause");
  CThingsAdd::submit(thing);
  // The first 59 of the 60 ticks must fire nothing; the next one ends the pause. The expected
  // T+:0:2 means that the step after the pause sees result 0 rather than 9999, and a running
  // timer.
  for (int i = 0; i < 59; ++i) clock.onTick();
  pump(list);
  EXPECT_TRUE(list.calls.empty());
  clock.onTick();
  pump(list);
}

void timeoutOnReadyList(TestList& list, ac::CGameTime& clock) {
  CThingsAdd* thing = build({fn(&TestList::stepA)});
  thing->pushWaitStep(nullptr, false, fn(&TestList::waitStep), -1);
  thing->pushRunStep(nullptr, nullptr);  // a run step without callback forgives nothing
  thing->pushRunStep(nullptr, fn(&TestList::stepB));
  thing->setTimeout(1, true, "ready");
  CThingsAdd::submit(thing);
  // B is on top, so the time-out is posted under wait id 0, where nothing is parked, and
  // runTimeout drops it. The 9999 set by onTimeout remains, which is why B and A see it and the
  // wait step goes unrun.
  clock.onTick();
  EXPECT_EQ(CThingQueue::instance().pendingTimeouts(), 1u);
  pump(list);
}

void lobbyLinkLost(TestList& list, ac::CGameTime&) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CLinkState::instance().roomLinkUp = true;
  // 13 and 60 sit on the open ends of the range and 62 lies beyond it, so these three stay parked.
  // Each thing carries its id as a parameter to show in the trace which ones failed.
  for (int id : {13, 14, 40, 59, 60, 62}) {
    CThingsAdd* thing = CThingsAdd::create();
    ac::CParamManage block(4);
    putInt(block, id);
    thing->pushRunStep(&block, fn(&TestList::readStep));
    ac::CParamManage::freeBlock(block.start());
    thing->pushWaitStep(nullptr, false, fn(&TestList::waitStep), id);
    CThingsAdd::submit(thing);
  }
  CThingQueue::instance().postLinkEvent(13, 60, 103);
  pump(list);
  for (int id : {13, 60, 62}) EXPECT_EQ(CThingQueue::instance().parkedCount(id), 1u) << id;
  EXPECT_EQ(CThingQueue::instance().parkedTotal(), 3u);
  EXPECT_EQ(CThingQueue::instance().lastLinkReason(), 103);
}

void heldThenReleased(TestList& list, ac::CGameTime&) {
  CThingsAdd::submit(build({fn(&TestList::stepA), fn(&TestList::holder)}));
  pump(list);
  EXPECT_EQ(CThingQueue::instance().heldCount(), 1u);
  EXPECT_EQ(list.calls, (Calls{"H:0:2"}));
  // Once released, the holder step runs again as kind 3 and, holding only on kind 2, lets A
  // follow.
  CThingQueue::instance().releaseHeld();
  pump(list);
  EXPECT_EQ(CThingQueue::instance().heldCount(), 0u);
}

TEST_F(EngineTest, Cases) {
  const EngineCase cases[] = {
      // The wait steps go unrun; the run steps below see 10000.
      {"room wait, link down", roomWaitWithLinkDown, {"B:10000:2", "A:10000:2"}},
      // Each reads from the start; each total grows by the length.
      {"two waiters on 25", twoWaitersOneResult, {"R41/12", "A:0:2", "R41/12", "A:0:2"}},
      {"result without waiter", resultWithoutWaiter, {"R5/0"}},
      {"exclusive wait", exclusiveWaitReplaces, {"W:0:1", "C:0:2"}},
      {"pause ends by time-out", pauseEndsByTimeout, {"T+:0:2"}},
      {"time-out on the ready list", timeoutOnReadyList, {"B:9999:2", "A:9999:2"}},
      {"lobby link lost", lobbyLinkLost, {"R14/0", "R40/0", "R59/0"}},
      {"held, then released", heldThenReleased, {"H:0:2", "H:0:3", "A:0:2"}},
  };
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture resets only around the whole test, so each case has to start from a cleared
    // queue and links here.
    reset();
    TestList caseList;
    ac::CGameTime clock;
    c.run(caseList, clock);
    EXPECT_EQ(caseList.calls, c.expected);
  }
}

// The time-out line is written only for a thing parked under the timed-out id.
TEST_F(EngineTest, TimeoutLineOnlyForParkedThings) {
  testsupport::TempDir folder("roomlink_engine");
  CLog::instance().setFolder(folder.path());
  auto logText = [&] {
    std::ifstream in(CLog::instance().fileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ac::CGameTime clock;
  timeoutOnReadyList(list, clock);
  EXPECT_EQ(logText().find("is time out!"), std::string::npos);
  list.calls.clear();
  pauseEndsByTimeout(list, clock);
  EXPECT_NE(logText().find("ERROR: -1 is time out!\r\n"), std::string::npos);
  EXPECT_EQ(CThingQueue::instance().lastTimeoutId(), -1);
  CLog::instance().close();
}

// A time-out that fired for a thing destroyed since must not resume another
// thing parked under the same id, wherever that one was allocated.
TEST_F(EngineTest, StaleTimeoutDoesNotResumeLaterThing) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CGameTime clock;
  CThingsAdd* first = build({fn(&TestList::stepA)});
  first->pushWaitStep(nullptr, false, fn(&TestList::waitStep), 25);
  first->setTimeout(1, true, "first");
  CThingsAdd::submit(first);
  clock.onTick();
  ASSERT_EQ(CThingQueue::instance().pendingTimeouts(), 1u);
  // An exclusive waiter destroys the first thing; a new one parks after it
  // (in a plain build usually at the first thing's address).
  CThingsAdd* replacer = build({fn(&TestList::stepC)});
  replacer->pushWaitStep(nullptr, true, fn(&TestList::waitStep), 25);
  CThingsAdd::submit(replacer);
  CThingsAdd* later = build({fn(&TestList::stepB)});
  later->pushWaitStep(nullptr, false, fn(&TestList::waitStep), 25);
  CThingsAdd::submit(later);
  // The pending time-out finds id 25 in use, but neither parked thing has its serial, so neither
  // is resumed.
  pump(list);
  EXPECT_TRUE(list.calls.empty());
  EXPECT_EQ(CThingQueue::instance().parkedCount(25), 2u);
}

TEST_F(EngineTest, WaitAgainParksUnderTheSameId) {
  struct AgainList : TestList {
    int seen = 0;
    void again(ac::CStepParams*) {
      ++seen;
      // Parking again stops the run here: A has to wait for the second result, which resumes this
      // step once more.
      if (seen == 1) waitAgain();
    }
  } againList;
  CThingsAdd* thing = build({fn(&TestList::stepA)});
  thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&AgainList::again), 90);
  CThingsAdd::submit(thing);
  CThingQueue::instance().postNetResult(nullptr, 0, 90, nullptr);
  pump(againList);
  EXPECT_EQ(againList.seen, 1);
  EXPECT_EQ(CThingQueue::instance().parkedCount(90), 1u);
  CThingQueue::instance().postNetResult(nullptr, 0, 90, nullptr);
  pump(againList);
  EXPECT_EQ(againList.seen, 2);
  EXPECT_EQ(againList.calls, (Calls{"A:0:2"}));
}
