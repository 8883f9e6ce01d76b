#pragma once
// The operations every manager of the thing list offers its steps; each acts
// on the current thing and does nothing (false, 0, none) without one.
#include <cstdint>

#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Thing.h"
#include "roomlink/frame/Uncopyable.h"

namespace ac {

class CThingBase : private CUncopyable {
 public:
  virtual ~CThingBase() = default;

  virtual bool pushRunStep(StepFn fn, const CParamManage* params) = 0;
  virtual bool pushWaitStep(StepFn fn, int32_t waitId, const CParamManage* params, bool exclusive) = 0;
  virtual bool popStep() = 0;
  virtual void waitAgain() = 0;
  virtual CThingsAdd* setResult(int32_t code) = 0;
  // Points at a shared zero without a current thing.
  virtual const ThingResult* resultPtr() = 0;
  // 4 without a current thing.
  virtual int8_t currentKind() = 0;
  virtual void restartTimeout() = 0;
  virtual void setTimeout(int32_t ticks, bool oneShot) = 0;
  virtual void stopTimeout() = 0;
  virtual void fireTimeoutIn(int32_t ticks) = 0;
  virtual uint32_t elapsedMs() = 0;
  virtual int32_t resultBytes() = 0;
  virtual const uint8_t* thingData() = 0;
  // The thing's own data when it holds at least `length` bytes, else null.
  virtual uint8_t* ownData(int32_t length) = 0;
  // The plug-in-wide objects the steps use.
  virtual CNetContext& ctx() = 0;
};

}  // namespace ac
