#pragma once
// Runs the task engine by hand on a thing list of the test's own, whose steps
// record what they saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/steps/ThingList.h"

namespace rig {

struct TestList : ac::CThingList {
  std::vector<std::string> calls;

  void record(const std::string& name) {
    calls.push_back(name + ":" + std::to_string(resultPtr()->code.load()) + ":" +
                    std::to_string(static_cast<int>(currentKind())));
  }
  void stepA(ac::CStepParams*) { record("A"); }
  void stepB(ac::CStepParams*) { record("B"); }
  void stepC(ac::CStepParams*) { record("C"); }
  void waitStep(ac::CStepParams*) { record("W"); }
  // Reads one int32 of its input.
  void readStep(ac::CStepParams*) {
    ac::CStepParams* in = resultData();
    const int32_t value = in->readInt32();
    calls.push_back("R" + std::to_string(value) + "/" + std::to_string(resultBytes()));
  }
  // Pushes B and A on its first run.
  void pusher(ac::CStepParams*) {
    record("P");
    if (currentKind() == ac::Run) {
      pushRunStep(static_cast<ac::StepFn>(&TestList::stepA), nullptr);
      pushRunStep(static_cast<ac::StepFn>(&TestList::stepB), nullptr);
    }
  }
  // Removes itself, then pushes B and A.
  void selfPopper(ac::CStepParams*) {
    record("S");
    popStep();
    pushRunStep(static_cast<ac::StepFn>(&TestList::stepA), nullptr);
    pushRunStep(static_cast<ac::StepFn>(&TestList::stepB), nullptr);
  }
  // Holds the thing on its first run.
  void holder(ac::CStepParams*) {
    record("H");
    if (currentKind() == ac::Run) holdThing();
  }
  void timerState(ac::CStepParams*) { record(currentThing()->isRunning() ? "T+" : "T-"); }
};

template <class Fn>
ac::StepFn fn(Fn f) {
  return static_cast<ac::StepFn>(f);
}

// Handles every pending time-out, link event, result and ready thing.
inline void pump(ac::CThingList& list) {
  ac::CThingQueue& q = ac::CThingQueue::instance();
  for (int guard = 0; guard < 10000; ++guard) {
    if (q.pendingTimeouts()) {
      q.runTimeout(list);
    } else if (q.pendingLinkEvents()) {
      q.runLinkEvent(list);
    } else if (q.pendingResults()) {
      q.runNetResult(list);
    } else if (q.readyCount()) {
      q.runReady(list);
    } else {
      return;
    }
  }
  ADD_FAILURE() << "the engine did not settle";
}

// Every test starts and ends with an empty engine and the links down.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    ac::CThingQueue::instance().clearAll();
    ac::CLinkState::instance().reset();
  }
  TestList list;
};

}  // namespace rig
