#pragma once
// A thing: a stack of steps run on the logic thread. Run steps call an
// operation of a manager; wait steps park the thing until a network result,
// a link event or its time-out resumes it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "roomlink/frame/GameTime.h"

namespace ac {

class CThingList;
class CStepParams;
class CParamManage;

// A step's callback: an operation of one of the managers joined in CThingList
// (the conversion to a CThingList member keeps the manager it belongs to).
using StepFn = void (CThingList::*)(CStepParams*);

enum StepKind : int8_t { Wait = 0, Resumed = 1, Run = 2, Rerun = 3 };
constexpr int8_t kNoThingKind = 4;

// The result code, directly followed by the thing's name.
struct ThingResult {
  std::atomic<int32_t> code{0};
  char name[32] = {};
};

struct Step {
  StepFn fn = nullptr;
  int32_t waitId = 0;
  std::unique_ptr<uint8_t[]> params;
  int32_t paramLength = 0;
  int8_t kind = Run;
  bool exclusive = false;
};

class CThingsAdd : public CTimerBase {
 public:
  // A new thing with a copy of `data`; null when memory runs out.
  static CThingsAdd* create(int32_t dataLength = 0, const void* data = nullptr);
  // Stops the time-out and frees every step.
  ~CThingsAdd() override;

  // Pushes a run step with a copy of the bytes written into `params`.
  bool pushRunStep(const CParamManage* params, StepFn fn);
  // Pushes a wait step for `waitId`; refused once the result is set.
  bool pushWaitStep(const CParamManage* params, bool exclusive, StepFn fn, int32_t waitId);
  // Removes the top step unless the steps already changed or the thing was queued in this pass.
  bool popStep();
  // Parks again under the same wait id when the running resumed step returns.
  void waitAgain();
  // False for a top step that is not a wait step; for a wait step whose link
  // is down also sets the result to 10000.
  bool checkLink();
  bool enterWait();
  bool queueReady();
  // Hands a built thing to the engine; the builder must not touch it afterwards.
  static void submit(CThingsAdd* thing);
  // After a run: destroy, park or back to the ready list.
  static void handBack(CThingsAdd* thing);
  // Runs passes of the step loop on the logic thread.
  static void runSteps(CThingsAdd* thing, CThingList& list);

  virtual void onTimeout();
  virtual void restartTimeout();
  virtual void setTimeout(int32_t ticks, bool oneShot, const char* name);
  void onTime() override { onTimeout(); }

  int32_t result() const { return m_result.code; }
  void setResult(int32_t code) { m_result.code = code; }
  const ThingResult* resultPtr() const { return &m_result; }
  const char* name() const { return m_result.name; }
  int8_t currentKind() const { return m_currentKind; }
  uint64_t serial() const { return m_serial; }
  size_t stepCount() const { return m_steps.size(); }
  int32_t topWaitId() const { return m_topWaitId; }
  int32_t lastWaitId() const { return m_lastWaitId; }
  int32_t resultBytes() const { return m_resultBytes; }
  uint32_t elapsedMs() const;
  const uint8_t* data() const { return m_data.get(); }
  uint8_t* mutableData() { return m_data.get(); }
  int32_t dataLength() const { return m_dataLength; }
  CStepParams* resultView() const { return m_resultView; }
  CStepParams* stepView() const { return m_stepView; }
  int32_t timeoutTicks() const { return m_timeoutTicks; }

 private:
  friend class CThingQueue;
  CThingsAdd();
  bool pushStep(Step&& step);
  void topChanged();
  // The top step becomes Resumed before a resumed run.
  void markResumed();

  ThingResult m_result;
  std::vector<Step> m_steps;
  CStepParams* m_resultView = nullptr;
  CStepParams* m_stepView = nullptr;
  int32_t m_lastWaitId = 0;
  int32_t m_timeoutTicks = 0;
  bool m_timeoutOneShot = true;
  std::unique_ptr<uint8_t[]> m_data;
  int32_t m_dataLength = 0;
  int8_t m_currentKind = kNoThingKind;
  bool m_queued = false;
  bool m_stepsChanged = false;
  std::unique_ptr<uint8_t[]> m_dataToFree;
  uint32_t m_created = 0;
  int32_t m_resultBytes = 0;
  // Never reused: time-outs find their thing by wait id and serial, not by address.
  uint64_t m_serial = 0;
  // Wait id of the top step, read by the clock's thread.
  std::atomic<int32_t> m_topWaitId{0};
};

}  // namespace ac
