/*
 * Moves things between the lists that own them and runs them when something happens. The post
 * functions append an entry under its lock and then send a logic message; each run function takes
 * one entry off, finds the things concerned and passes them to runSteps. Whatever a run did not
 * leave queued goes to handBack, which destroys it, parks it by wait id or puts it on the ready
 * list. The m_queued flag marks a thing as held by a list, and pushReady and holdThing refuse one
 * that has it set.
 */
#include "roomlink/frame/ThingQueue.h"

#include <algorithm>
#include <cstring>

#include "roomlink/frame/Log.h"
#include "roomlink/frame/LogicPost.h"
#include "roomlink/frame/Params.h"

namespace ac {

namespace {
void destroyAll(std::deque<CThingsAdd*>& things) {
  for (CThingsAdd* thing : things) delete thing;
  things.clear();
}

// The queue that things are handed to, as the plug-in's context names it.
CNetContextRef g_context;
CThingQueue& thingQueue() { return g_context.get().queue; }
}  // namespace

// Handing a thing to the engine parks it in the queue or queues it as ready.
bool CThingsAdd::enterWait() {
  if (m_steps.empty()) return false;
  const Step& top = m_steps.back();
  if (top.waitId == 0) return true;
  return thingQueue().addWaiter(this, top.waitId, top.exclusive);
}

bool CThingsAdd::queueReady() {
  if (!thingQueue().pushReady(this)) return false;
  // Message numbers are passed as offsets from kMsgRunReady, so this one is 0. One message goes
  // out per queued thing, and runReady takes one thing per call.
  postLogicMessage(kMsgRunReady - kMsgRunReady);
  return true;
}

void CThingsAdd::submit(CThingsAdd* thing) {
  if (!thing) return;
  if (thing->m_steps.empty()) {
    delete thing;
    return;
  }
  // checkLink is false both for a run step on top and for a wait step whose link is down. The
  // second has just been given result 10000, so it goes to the ready list instead of waiting on a
  // dead link.
  if (thing->checkLink())
    thing->enterWait();
  else
    thing->queueReady();
}

void CThingsAdd::handBack(CThingsAdd* thing) { submit(thing); }

void CThingsAdd::onTimeout() {
  // The result is set before posting, so a thing that is not parked, for example one on the ready
  // list, still sees 9999 in its next steps.
  setResult(9999);
  thingQueue().postTimeout(m_topWaitId, this);
}

CThingQueue& CThingQueue::instance() {
  static CThingQueue queue;
  return queue;
}

CThingQueue::~CThingQueue() { clearAll(); }

void CThingQueue::postNetResult(const CParamManage* params, int32_t waitId, StepFn fn) {
  if (params)
    postNetResult(params->start(), params->used(), waitId, fn);
  else
    postNetResult(nullptr, 0, waitId, fn);
}

void CThingQueue::postNetResult(const void* bytes, int32_t length, int32_t waitId, StepFn fn) {
  NetResult result{fn, waitId, {}};
  if (bytes && length > 0) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    result.bytes.assign(p, p + length);
  }
  {
    CAutoLock lock(m_waitLock);
    m_results.push_back(std::move(result));
  }
  postLogicMessage(kMsgNetResult - kMsgRunReady);
}

void CThingQueue::postLinkEvent(int32_t low, int32_t high, int32_t reason) {
  {
    CAutoLock lock(m_linkLock);
    m_linkEvents.push_back(LinkEvent{low, high, reason});
  }
  postLogicMessage(kMsgLinkEvent - kMsgRunReady);
}

void CThingQueue::postTimeout(int32_t waitId, CThingsAdd* thing) {
  {
    CAutoLock lock(m_timeoutLock);
    // Only the serial is stored: the thing may be destroyed before the logic thread gets here, and
    // a pointer could then match a new thing at the same address.
    m_timeouts.push_back(Timeout{waitId, thing->serial()});
  }
  postLogicMessage(kMsgTimeout - kMsgRunReady);
}

bool CThingQueue::pushReady(CThingsAdd* thing) {
  if (!thing) return false;
  CAutoLock lock(m_readyLock);
  if (thing->m_steps.empty() || thing->m_queued) return false;
  thing->m_queued = true;
  m_ready.push_back(thing);
  return true;
}

bool CThingQueue::addWaiter(CThingsAdd* thing, int32_t waitId, bool exclusive) {
  if (!thing || thing->m_steps.empty()) return false;
  CAutoLock lock(m_waitLock);
  auto found = m_waitMap.find(waitId);
  if (found == m_waitMap.end()) {
    found = m_waitMap.emplace(waitId, std::list<CThingsAdd*>()).first;
  } else if (exclusive) {
    std::list<CThingsAdd*> replaced;
    // Exclusive destroys those already parked under this id; it does not keep later ones from
    // joining. Each delete stops a timer with the wait lock held, in line with the header's lock
    // order.
    replaced.swap(found->second);
    for (CThingsAdd* old : replaced) delete old;
  }
  thing->m_queued = true;
  found->second.push_back(thing);
  return true;
}

bool CThingQueue::holdThing(CThingsAdd* thing) {
  if (!thing) return false;
  CAutoLock lock(m_heldLock);
  if (thing->m_steps.empty() || thing->m_queued) return false;
  // With m_queued set, pushes and pops are refused until releaseHeld, and the run function that
  // called the step does not hand the thing back.
  thing->m_queued = true;
  thing->m_stepsChanged = true;
  m_held.push_back(thing);
  return true;
}

void CThingQueue::releaseHeld() {
  CAutoLock lock(m_heldLock);
  std::deque<CThingsAdd*> held;
  held.swap(m_held);
  for (CThingsAdd* thing : held) {
    thing->m_queued = false;
    thing->m_stepsChanged = false;
    CThingsAdd::handBack(thing);
  }
}

void CThingQueue::runReady(CThingList& list) {
  CAutoLock lock(m_readyLock);
  if (m_ready.empty()) return;
  CThingsAdd* thing = m_ready.front();
  m_ready.pop_front();
  lock.unlock();
  CThingsAdd::runSteps(thing, list);
  if (!thing->m_queued) CThingsAdd::handBack(thing);
}

void CThingQueue::runNetResult(CThingList& list) {
  CAutoLock lock(m_waitLock);
  if (m_results.empty()) return;
  NetResult result = std::move(m_results.front());
  m_results.pop_front();
  const int32_t length = static_cast<int32_t>(result.bytes.size());
  auto found = m_waitMap.find(result.waitId);
  // A result's own callback is used only when no thing is parked under the id; otherwise the
  // waiters' steps get the bytes.
  if (found == m_waitMap.end()) {
    // Nobody waits: the result's callback runs alone in a thing of its own.
    CThingsAdd* thing = CThingsAdd::create();
    if (!thing) return;
    CParamManage params(length);
    params.write(result.bytes.data(), 1, length);
    params.setOwned(true);
    thing->pushRunStep(&params, result.fn);
    CThingsAdd::submit(thing);
    return;
  }
  std::list<CThingsAdd*> things;
  // Taking the entry out first lets a step park again under the same id without being resumed
  // twice by one result.
  things.swap(found->second);
  m_waitMap.erase(found);
  lock.unlock();
  for (CThingsAdd* thing : things) {
    CStepParams view(result.bytes.data(), length);
    thing->m_resultView = &view;
    thing->m_resultBytes += length;
    thing->m_lastWaitId = result.waitId;
    thing->markResumed();
    CThingsAdd::runSteps(thing, list);
    if (!thing->m_queued) CThingsAdd::handBack(thing);
  }
}

void CThingQueue::runTimeout(CThingList& list) {
  CAutoLock timeoutLock(m_timeoutLock);
  if (m_timeouts.empty()) return;
  const Timeout timeout = m_timeouts.front();
  m_timeouts.pop_front();
  // Released before the wait lock is taken, because the header orders the wait lock ahead of the
  // time-out lock.
  timeoutLock.unlock();

  CAutoLock lock(m_waitLock);
  auto found = m_waitMap.find(timeout.waitId);
  if (found == m_waitMap.end()) return;
  logError("%d is time out!", timeout.waitId);
  m_lastTimeoutId = timeout.waitId;
  auto& things = found->second;
  auto it =
      std::find_if(things.begin(), things.end(), [&](CThingsAdd* thing) { return thing->serial() == timeout.serial; });
  if (it == things.end()) return;
  CThingsAdd* thing = *it;
  things.erase(it);
  // An id with an empty list must not stay: runNetResult would find it, resume nobody and drop the
  // result without running its callback.
  if (things.empty()) m_waitMap.erase(found);
  lock.unlock();
  thing->m_lastWaitId = timeout.waitId;
  thing->m_resultView = nullptr;
  thing->markResumed();
  CThingsAdd::runSteps(thing, list);
  if (!thing->m_queued) CThingsAdd::handBack(thing);
}

void CThingQueue::runLinkEvent(CThingList& list) {
  LinkEvent event;
  {
    CAutoLock linkLock(m_linkLock);
    if (m_linkEvents.empty()) return;
    event = m_linkEvents.front();
    m_linkEvents.pop_front();
  }
  CAutoLock lock(m_waitLock);
  // Each id's list is taken out before its things run, so a thing parked again
  // during the event waits for the next result instead of failing twice.
  int32_t last = event.low;
  for (;;) {
    // Both ends are excluded: with 13 and 60, ids 14 to 59 fail while 13 and 60 stay parked.
    // Searching again from the last id, rather than keeping an iterator, allows for steps that add
    // or remove entries.
    auto found = m_waitMap.upper_bound(last);
    if (found == m_waitMap.end() || found->first >= event.high) break;
    const int32_t waitId = found->first;
    std::list<CThingsAdd*> things;
    things.swap(found->second);
    m_waitMap.erase(found);
    for (CThingsAdd* thing : things) {
      m_lastLinkReason = event.reason;
      thing->setResult(10000);
      thing->m_resultView = nullptr;
      thing->m_lastWaitId = waitId;
      thing->markResumed();
      CThingsAdd::runSteps(thing, list);
      if (!thing->m_queued) CThingsAdd::handBack(thing);
    }
    last = waitId;
  }
}

void CThingQueue::clear() {
  {
    CAutoLock lock(m_waitLock);
    std::map<int32_t, std::list<CThingsAdd*>> parked;
    parked.swap(m_waitMap);
    // Parked things are deleted before the time-outs are cleared, since a timer still running
    // could post another one.
    for (auto& entry : parked)
      for (CThingsAdd* thing : entry.second) delete thing;
  }
  CAutoLock lock(m_timeoutLock);
  m_timeouts.clear();
}

void CThingQueue::clearAll() {
  clear();
  {
    CAutoLock lock(m_waitLock);
    m_results.clear();
  }
  {
    CAutoLock lock(m_readyLock);
    destroyAll(m_ready);
  }
  {
    CAutoLock lock(m_heldLock);
    destroyAll(m_held);
  }
  CAutoLock lock(m_linkLock);
  m_linkEvents.clear();
}

size_t CThingQueue::parkedCount(int32_t waitId) {
  CAutoLock lock(m_waitLock);
  auto found = m_waitMap.find(waitId);
  return found == m_waitMap.end() ? 0 : found->second.size();
}

size_t CThingQueue::parkedTotal() {
  CAutoLock lock(m_waitLock);
  size_t n = 0;
  for (auto& entry : m_waitMap) n += entry.second.size();
  return n;
}

size_t CThingQueue::readyCount() {
  CAutoLock lock(m_readyLock);
  return m_ready.size();
}

size_t CThingQueue::heldCount() {
  CAutoLock lock(m_heldLock);
  return m_held.size();
}

size_t CThingQueue::pendingLinkEvents() {
  CAutoLock lock(m_linkLock);
  return m_linkEvents.size();
}

size_t CThingQueue::pendingResults() {
  CAutoLock lock(m_waitLock);
  return m_results.size();
}

size_t CThingQueue::pendingTimeouts() {
  CAutoLock lock(m_timeoutLock);
  return m_timeouts.size();
}

}  // namespace ac
