/*
 * Counts registered timers on at each tick of one clock event and fires those that are due.
 * MMTimer supplies the tick from its queue, or leaves it to the caller in manual mode;
 * CGameTime::onTick then walks the table that CTimerBase::start, stop and fireIn edit. One lock
 * guards that table, and it is recursive, so onTime can call these methods while the tick still
 * holds it.
 */
#include "roomlink/frame/GameTime.h"

#include <atomic>
#include <map>
#include <vector>

#include "oskit/TimerQueue.h"

namespace ac {

namespace {

struct TimerEntry {
  int32_t count;
  int32_t period;
  bool oneShot;
};

// Built when the library is loaded, with its lock.
struct TimerTable {
  CMutex lock;
  std::map<CTimerBase*, TimerEntry> timers;
};
TimerTable g_table;

std::atomic<bool> g_manualTicks{false};

}  // namespace

namespace timertable {
size_t size() {
  CAutoLock lock(g_table.lock);
  return g_table.timers.size();
}
bool contains(const CTimerBase* timer) {
  CAutoLock lock(g_table.lock);
  return g_table.timers.count(const_cast<CTimerBase*>(timer)) != 0;
}
// Lets a caller keep the table steady over several calls; size() and contains() still work on the
// thread that holds it.
CMutex& lock() { return g_table.lock; }
}  // namespace timertable

MMTimer::MMTimer() : m_resolution(1), m_eventId(0) {}

MMTimer::~MMTimer() { MMTimer::stop(); }

void MMTimer::setManualTicks(bool manual) { g_manualTicks = manual; }
bool MMTimer::manualTicks() { return g_manualTicks; }

bool MMTimer::start(uint32_t delayMs, bool oneShot) {
  if (m_eventId != 0) return false;
  if (g_manualTicks) {
    // Marks a running event that has no queue entry, which is why stop() does not cancel this
    // value.
    m_eventId = 0xFFFFFFFFu;
    return true;
  }
  if (!m_queue) m_queue = std::make_unique<Os::CTimerQueue>();
  if (oneShot)
    m_eventId = m_queue->addOneShot(delayMs, [this] { onTick(); });
  else
    m_eventId = m_queue->addPeriodic(delayMs, [this] { onTick(); });
  return m_eventId != 0;
}

bool MMTimer::stop() {
  if (m_eventId == 0) return false;
  if (m_queue && m_eventId != 0xFFFFFFFFu) m_queue->cancel(m_eventId);
  m_eventId = 0;
  return true;
}

CGameTime::~CGameTime() { CGameTime::stop(); }

bool CGameTime::stop() {
  const bool was = MMTimer::stop();
  CAutoLock lock(g_table.lock);
  g_table.timers.clear();
  return was;
}

void CGameTime::onTick() {
  CAutoLock lock(g_table.lock);
  // onTime may start or stop timers; walk a snapshot and look each one up again.
  std::vector<CTimerBase*> timers;
  timers.reserve(g_table.timers.size());
  for (auto& entry : g_table.timers) timers.push_back(entry.first);
  for (CTimerBase* timer : timers) {
    auto it = g_table.timers.find(timer);
    if (it == g_table.timers.end()) continue;
    // Counts before comparing, so a timer with period 3 fires on the third tick after its start.
    if (++it->second.count < it->second.period) continue;
    timer->onTime();
    // onTime may have removed this timer, which would leave the old iterator dangling.
    it = g_table.timers.find(timer);
    if (it == g_table.timers.end()) continue;
    it->second.count = 0;
    // Read after onTime, so a one-shot timer that restarted itself there as periodic stays
    // registered.
    if (it->second.oneShot) {
      timer->m_running = false;
      g_table.timers.erase(it);
    }
  }
}

CTimerBase::~CTimerBase() { CTimerBase::stop(); }

bool CTimerBase::start(int32_t period, bool oneShot) {
  CAutoLock lock(g_table.lock);
  g_table.timers[this] = TimerEntry{0, period, oneShot};
  m_running = true;
  return true;
}

bool CTimerBase::stop() {
  CAutoLock lock(g_table.lock);
  const bool found = g_table.timers.erase(this) != 0;
  m_running = false;
  return found;
}

bool CTimerBase::fireIn(int32_t ticks) {
  CAutoLock lock(g_table.lock);
  auto it = g_table.timers.find(this);
  if (it == g_table.timers.end()) return false;
  // With period 10 and 3 ticks the count becomes 7, and the third tick from now brings it to 10.
  // Both 0 and 1 fire on the next tick.
  it->second.count = it->second.period - ticks;
  return true;
}

}  // namespace ac
