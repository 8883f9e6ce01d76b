#pragma once
// The engine's lists: parked things by wait id, network results, time-outs,
// link events, ready things and held things. Lock order: the wait lock before
// the clock's table lock, the table lock before the time-out lock.
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "roomlink/frame/Lock.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Thing.h"
#include "roomlink/frame/Uncopyable.h"

namespace ac {

class CThingList;

class CThingQueue : private CUncopyable {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CThingQueue& instance();
  ~CThingQueue();

  // Any thread: queues a copy of the bytes written into `params` under `waitId`
  // and posts message 1025. `fn` names a processing step.
  void postNetResult(const CParamManage* params, int32_t waitId, StepFn fn);
  void postNetResult(const void* bytes, int32_t length, int32_t waitId, StepFn fn);
  // Logic thread: fails every thing parked strictly between low and high.
  void postLinkEvent(int32_t low, int32_t high, int32_t reason);
  // Called by the clock's thread from a thing's time-out.
  void postTimeout(int32_t waitId, CThingsAdd* thing);

  bool holdThing(CThingsAdd* thing);
  void releaseHeld();
  bool pushReady(CThingsAdd* thing);
  bool addWaiter(CThingsAdd* thing, int32_t waitId, bool exclusive);

  void runReady(CThingList& list);
  void runNetResult(CThingList& list);
  void runTimeout(CThingList& list);
  void runLinkEvent(CThingList& list);

  // Destroys every parked thing and forgets the pending time-outs.
  void clear();
  // Destroys every thing and every pending result as well.
  void clearAll();

  // Read by the reply texts.
  int32_t lastTimeoutId() const { return m_lastTimeoutId; }
  int32_t lastLinkReason() const { return m_lastLinkReason; }

  // For tests and reports.
  size_t parkedCount(int32_t waitId);
  size_t parkedTotal();
  size_t readyCount();
  size_t heldCount();
  size_t pendingResults();
  size_t pendingTimeouts();
  size_t pendingLinkEvents();

 private:
  CThingQueue() = default;

  struct NetResult {
    StepFn fn;
    int32_t waitId;
    std::vector<uint8_t> bytes;
  };
  struct Timeout {
    int32_t waitId;
    uint64_t serial;
  };
  struct LinkEvent {
    int32_t low, high, reason;
  };

  CMutex m_waitLock;
  std::map<int32_t, std::list<CThingsAdd*>> m_waitMap;
  std::deque<NetResult> m_results;
  CMutex m_timeoutLock;
  std::deque<Timeout> m_timeouts;
  CMutex m_linkLock;  // link events arrive on the network thread
  std::deque<LinkEvent> m_linkEvents;
  CMutex m_readyLock;
  std::deque<CThingsAdd*> m_ready;
  CMutex m_heldLock;
  std::deque<CThingsAdd*> m_held;

  int32_t m_lastTimeoutId = 0;
  int32_t m_lastLinkReason = 0;

 private:
  CNetContextRef m_context;
};

}  // namespace ac
