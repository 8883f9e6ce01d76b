/*
 * Keeps one timer per id and turns each expiry into a logic message carrying only that id, so the
 * clock's callback never touches the map that m_timersLock guards.
 */
#include "roomlink/frame/TimerMgr.h"

#include "roomlink/frame/LogicPost.h"

namespace ac {

void CTimer::onTime() { postLogicMessage(kMsgTimerEvent - kMsgRunReady, 0, static_cast<uintptr_t>(m_id)); }

CTimerMgr& CTimerMgr::instance() {
  static CTimerMgr manager;
  return manager;
}

CTimerMgr::~CTimerMgr() {
  std::lock_guard<std::mutex> hold(m_timersLock);
  for (auto& timer : m_timers) timer.second->stop();
}

void CTimerMgr::startTimer(int32_t id, int32_t period, bool oneShot, bool fireNow) {
  // The immediate event comes on top of the timed one: a one-shot with fireNow posts twice, now
  // and after the period.
  if (fireNow) postLogicMessage(kMsgTimerEvent - kMsgRunReady, 0, static_cast<uintptr_t>(id));
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto& timer = m_timers[id];
  if (!timer)
    timer = std::make_unique<CTimer>(id);
  else if (timer->isRunning())
    timer->stop();
  timer->start(period, oneShot);
}

void CTimerMgr::stopTimer(int32_t id) {
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto found = m_timers.find(id);
  // The timer object stays in the map for the next start.
  if (found != m_timers.end() && found->second->isRunning()) found->second->stop();
}

bool CTimerMgr::isRunning(int32_t id) const {
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto found = m_timers.find(id);
  return found != m_timers.end() && found->second->isRunning();
}

}  // namespace ac
