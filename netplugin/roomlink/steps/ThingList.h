/*
 * Joins the managers into one object, so that a member-function step of any of them can be called
 * on it. While CThingsAdd runs a thing's steps, the current-thing pointer is set, and the
 * overrides forward pushes, results and time-outs to that thing.
 */
#pragma once
// The one object on which every step callback runs: the managers joined, and
// the current thing.
#include "roomlink/frame/ThingBase.h"
#include "roomlink/steps/DataThings.h"
#include "roomlink/steps/MngNetListener.h"
#include "roomlink/steps/MngRequest.h"
#include "roomlink/steps/NetThings.h"
#include "roomlink/steps/UIThings.h"

namespace ac {

class CWaitList : public CThingBase {
 public:
  virtual CThingsAdd* currentThing() { return m_current; }

 protected:
  friend class CThingsAdd;
  // Null outside a step run; the forwarding methods then do nothing or answer a default such as
  // false, zero or an empty result.
  CThingsAdd* m_current = nullptr;
};

class CThingList : public CMngNetListener,
                   public CMngRequest,
                   public CUIThings,
                   public CNetThings,
                   public CDataThings,
                   public CWaitList {
 public:
  CThingList() = default;
  ~CThingList() override = default;

  bool pushRunStep(StepFn fn, const CParamManage* params) override;
  bool pushWaitStep(StepFn fn, int32_t waitId, const CParamManage* params, bool exclusive) override;
  bool popStep() override;
  void waitAgain() override;
  CThingsAdd* setResult(int32_t code) override;
  const ThingResult* resultPtr() override;
  int8_t currentKind() override;
  void restartTimeout() override;
  void setTimeout(int32_t ticks, bool oneShot) override;
  void stopTimeout() override;
  void fireTimeoutIn(int32_t ticks) override;
  uint32_t elapsedMs() override;
  int32_t resultBytes() override;
  const uint8_t* thingData() override;
  // Null unless the current thing's data holds at least `length` bytes, so a caller checks before
  // writing.
  uint8_t* ownData(int32_t length) override;

  bool holdThing() override;
  CStepParams* resultData() override;
  CThingsAdd* currentThing() override { return m_current; }
  CNetContext& ctx() override { return m_context.get(); }

 private:
  CNetContextRef m_context;
};

}  // namespace ac
