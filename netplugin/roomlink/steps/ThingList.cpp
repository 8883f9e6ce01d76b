#include "roomlink/steps/ThingList.h"

#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"

namespace ac {

namespace {
const ThingResult g_noResult;

// Steps of a manager that is not CThingList's first base reach it through the
// member pointer's this adjustment, which GCC's vptr check takes for a call on
// the wrong type.
__attribute__((no_sanitize("vptr"))) void callStep(CThingList& list, StepFn fn, CStepParams* params) {
  (list.*fn)(params);
}
}  // namespace

// The step loop runs on the thing list, whose managers own the steps.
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

bool CThingList::pushRunStep(StepFn fn, const CParamManage* params) {
  return m_current && m_current->pushRunStep(params, fn);
}

bool CThingList::pushWaitStep(StepFn fn, int32_t waitId, const CParamManage* params, bool exclusive) {
  return m_current && m_current->pushWaitStep(params, exclusive, fn, waitId);
}

bool CThingList::popStep() { return m_current && m_current->popStep(); }

void CThingList::waitAgain() {
  if (m_current) m_current->waitAgain();
}

CThingsAdd* CThingList::setResult(int32_t code) {
  if (m_current) m_current->setResult(code);
  return m_current;
}

const ThingResult* CThingList::resultPtr() { return m_current ? m_current->resultPtr() : &g_noResult; }

int8_t CThingList::currentKind() { return m_current ? m_current->currentKind() : kNoThingKind; }

void CThingList::restartTimeout() {
  if (m_current) m_current->restartTimeout();
}

void CThingList::setTimeout(int32_t ticks, bool oneShot) {
  if (m_current) m_current->setTimeout(ticks, oneShot, nullptr);
}

void CThingList::stopTimeout() {
  if (m_current) m_current->stop();
}

void CThingList::fireTimeoutIn(int32_t ticks) {
  if (m_current) m_current->fireIn(ticks);
}

uint32_t CThingList::elapsedMs() { return m_current ? m_current->elapsedMs() : 0; }

int32_t CThingList::resultBytes() { return m_current ? m_current->resultBytes() : 0; }

const uint8_t* CThingList::thingData() { return m_current ? m_current->data() : nullptr; }

uint8_t* CThingList::ownData(int32_t length) {
  return m_current && m_current->dataLength() >= length ? m_current->mutableData() : nullptr;
}

bool CThingList::holdThing() { return m_current && ctx().queue.holdThing(m_current); }

CStepParams* CThingList::resultData() {
  // Reads from an empty view give zeros.
  static CStepParams s_empty(nullptr, 0);
  if (!m_current) return &s_empty;
  CStepParams* view = m_current->currentKind() == Resumed ? m_current->resultView() : m_current->stepView();
  return view ? view : &s_empty;
}

}  // namespace ac
