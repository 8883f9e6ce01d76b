/*
 * Builds and changes the step stacks that the engine runs. A thing copies its data and each step's
 * parameters, so callers may reuse their buffers at once. Pushes and pops work on the back of
 * m_steps, mark the stack as changed and publish the top wait id for the clock's thread; both are
 * refused while the thing is queued.
 */
#include "roomlink/frame/Thing.h"

#include <cstring>
#include <new>

#include "oskit/Clock.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Params.h"

namespace ac {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
// The plug-in-wide objects a thing reaches: the links its wait steps need.
CNetContextRef g_context;

bool copyParams(const CParamManage* params, Step& step) {
  // Null or empty parameters count as success and leave the step without a buffer; false means
  // only that memory ran out.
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
    // The trailing () zeroes the buffer, so a null data pointer with a positive length gives zero
    // bytes.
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

// Unsigned subtraction stays right across a tick wrap: created at 0xFFFFFFF0 and read at 0x10
// gives 32.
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
  // The popped step's bytes live until the next pop or the thing's end, so a step that pops itself
  // does not free its own parameters while it runs.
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

void CThingsAdd::restartTimeout() {
  if (m_timeoutTicks > 0 && m_timeoutOneShot) start(m_timeoutTicks, m_timeoutOneShot);
}

void CThingsAdd::setTimeout(int32_t ticks, bool oneShot, const char* name) {
  m_timeoutTicks = ticks;
  m_timeoutOneShot = oneShot;
  // A caller may pass name() back; copying the array onto itself would be an overlapping strncpy,
  // so it is skipped. Longer names are cut to 31 characters.
  if (name && name != m_result.name) {
    std::strncpy(m_result.name, name, sizeof m_result.name - 1);
    m_result.name[sizeof m_result.name - 1] = '\0';
  }
  start(ticks, oneShot);
}

}  // namespace ac
