#include "roomlink/frame/Thing.h"

#include <cstring>
#include <new>

#include "oskit/Clock.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/LogicThread.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingList.h"
#include "roomlink/frame/ThingQueue.h"

namespace ac {

namespace {
// Steps of a manager that is not CThingList's first base reach it through the
// member pointer's this adjustment, which GCC's vptr check takes for a call on
// the wrong type.
__attribute__((no_sanitize("vptr"))) void callStep(CThingList& list, StepFn fn, CStepParams* params) {
  (list.*fn)(params);
}
}  // namespace

namespace {
std::atomic<uint64_t> g_nextSerial{1};
// The plug-in-wide objects every thing reaches: its link, the queue.
CNetContextRef g_context;

bool copyParams(const CParamManage* params, Step& step) {
  if (!params || params->used() <= 0) return true;
  step.params.reset(new (std::nothrow) uint8_t[static_cast<size_t>(params->used())]);
  if (!step.params) return false;
  std::memcpy(step.params.get(), params->start(), static_cast<size_t>(params->used()));
  step.paramLength = params->used();
  return true;
}
}  // namespace

CThingsAdd::CThingsAdd() : m_created(Os::tickCount()), m_serial(g_nextSerial++) {}

CThingsAdd* CThingsAdd::create(int32_t dataLength, const void* data) {
  CThingsAdd* thing = new (std::nothrow) CThingsAdd();
  if (!thing) return nullptr;
  if (dataLength > 0) {
    thing->m_data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(dataLength)]());
    if (!thing->m_data) {
      delete thing;
      return nullptr;
    }
    if (data) std::memcpy(thing->m_data.get(), data, static_cast<size_t>(dataLength));
    thing->m_dataLength = dataLength;
  }
  return thing;
}

CThingsAdd::~CThingsAdd() { CTimerBase::stop(); }

uint32_t CThingsAdd::elapsedMs() const { return Os::tickCount() - m_created; }

void CThingsAdd::topChanged() { m_topWaitId = m_steps.empty() ? 0 : m_steps.back().waitId; }

bool CThingsAdd::pushStep(Step&& step) {
  if (m_queued) return false;
  try {
    m_steps.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_stepsChanged = true;
  topChanged();
  return true;
}

bool CThingsAdd::pushRunStep(const CParamManage* params, StepFn fn) {
  Step step;
  step.fn = fn;
  step.kind = Run;
  if (!copyParams(params, step)) return false;
  return pushStep(std::move(step));
}

bool CThingsAdd::pushWaitStep(const CParamManage* params, bool exclusive, StepFn fn, int32_t waitId) {
  if (result() != 0) return false;
  Step step;
  step.fn = fn;
  step.kind = Wait;
  step.waitId = waitId;
  step.exclusive = exclusive;
  if (!copyParams(params, step)) return false;
  return pushStep(std::move(step));
}

bool CThingsAdd::popStep() {
  if (m_steps.empty() || m_stepsChanged || m_queued) return false;
  m_dataToFree = std::move(m_steps.back().params);
  m_steps.pop_back();
  m_stepsChanged = true;
  topChanged();
  return true;
}

void CThingsAdd::waitAgain() {
  m_stepsChanged = true;
  if (!m_steps.empty()) m_steps.back().kind = Wait;
}

void CThingsAdd::markResumed() {
  if (!m_steps.empty()) m_steps.back().kind = Resumed;
}

bool CThingsAdd::checkLink() {
  if (m_steps.empty() || m_steps.back().kind != Wait) return false;
  if (g_context.get().link.linkUpFor(m_steps.back().waitId)) return true;
  setResult(10000);
  return false;
}

bool CThingsAdd::enterWait() {
  if (m_steps.empty()) return false;
  const Step& top = m_steps.back();
  if (top.waitId == 0) return true;
  return g_context.get().queue.addWaiter(this, top.waitId, top.exclusive);
}

bool CThingsAdd::queueReady() {
  if (!g_context.get().queue.pushReady(this)) return false;
  postLogicMessage(kMsgRunReady - kMsgRunReady);
  return true;
}

void CThingsAdd::submit(CThingsAdd* thing) {
  if (!thing) return;
  if (thing->m_steps.empty()) {
    delete thing;
    return;
  }
  if (thing->checkLink())
    thing->enterWait();
  else
    thing->queueReady();
}

void CThingsAdd::handBack(CThingsAdd* thing) { submit(thing); }

void CThingsAdd::runSteps(CThingsAdd* thing, CThingList& list) {
  list.m_current = thing;
  for (;;) {
    thing->m_queued = false;
    thing->m_stepsChanged = false;
    if (thing->m_steps.empty()) break;
    Step& top = thing->m_steps.back();
    const int8_t kind = top.kind;
    thing->m_currentKind = kind;
    if (kind == Run) top.kind = Rerun;
    const StepFn fn = top.fn;
    const int32_t waitId = top.waitId;
    if (!fn) {
      // A pause, or a wait whose outcome does not matter: its time-out is forgiven.
      if (thing->result() == 9999 && waitId != 0) {
        thing->setResult(0);
        thing->restartTimeout();
      }
    } else if (kind != Wait && (waitId == 0 || thing->result() == 0)) {
      CStepParams view(top.params.get(), top.paramLength);
      const bool hasParams = top.params != nullptr;
      thing->m_stepView = hasParams ? &view : nullptr;
      callStep(list, fn, hasParams ? &view : nullptr);
      thing->m_stepView = nullptr;
    }
    thing->popStep();
    thing->m_dataToFree.reset();
    if (thing->m_steps.empty() || thing->m_queued || (thing->result() == 0 && thing->checkLink())) break;
  }
  thing->m_resultView = nullptr;
  list.m_current = nullptr;
}

void CThingsAdd::onTimeout() {
  setResult(9999);
  g_context.get().queue.postTimeout(m_topWaitId, this);
}

void CThingsAdd::restartTimeout() {
  if (m_timeoutTicks > 0 && m_timeoutOneShot) start(m_timeoutTicks, m_timeoutOneShot);
}

void CThingsAdd::setTimeout(int32_t ticks, bool oneShot, const char* name) {
  m_timeoutTicks = ticks;
  m_timeoutOneShot = oneShot;
  if (name && name != m_result.name) {
    std::strncpy(m_result.name, name, sizeof m_result.name - 1);
    m_result.name[sizeof m_result.name - 1] = '\0';
  }
  start(ticks, oneShot);
}

}  // namespace ac
