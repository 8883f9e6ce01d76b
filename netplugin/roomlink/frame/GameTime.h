#pragma once
// The game clock: one periodic timer that ticks every registered timer once
// a second. Timers count ticks; a timer fires when its count reaches its period.
#include <atomic>
#include <cstdint>
#include <memory>

#include "roomlink/frame/Lock.h"
#include "roomlink/frame/Uncopyable.h"

namespace Os {
class CTimerQueue;
}

namespace ac {

// One timer event on the system's timer thread.
class MMTimer : private CUncopyable {
 public:
  MMTimer();
  virtual ~MMTimer();

  // False when an event already runs or the system refuses one.
  virtual bool start(uint32_t delayMs, bool oneShot);
  // False when no event runs.
  virtual bool stop();
  // Called on the timer thread at each expiry.
  virtual void onTick() {}

  bool running() const { return m_eventId != 0; }
  uint32_t resolution() const { return m_resolution; }

  // With manual ticks on, start() only marks the event as running and the
  // caller drives onTick() itself (tests tick the clock by hand).
  static void setManualTicks(bool manual);
  static bool manualTicks();

 protected:
  uint32_t m_resolution;
  uint32_t m_eventId;

 private:
  std::unique_ptr<Os::CTimerQueue> m_queue;
};

class CTimerBase;

class CGameTime : public MMTimer {
 public:
  ~CGameTime() override;
  // Kills the event and removes every registered timer.
  bool stop() override;
  // Counts every registered timer on; fires the ones whose period elapsed.
  void onTick() override;
};

class CTimerBase {
 public:
  CTimerBase() = default;
  // Stops the timer.
  virtual ~CTimerBase();
  CTimerBase(const CTimerBase&) = delete;
  CTimerBase& operator=(const CTimerBase&) = delete;

  // Registers with count 0, or restarts the count with the new period and flag.
  virtual bool start(int32_t period, bool oneShot);
  // False when not registered.
  virtual bool stop();
  // Fires after `ticks` further ticks; false when not registered.
  virtual bool fireIn(int32_t ticks);
  // Called by the clock, under the table lock, when the period has elapsed.
  virtual void onTime() {}

  bool isRunning() const { return m_running; }

 protected:
  friend class CGameTime;
  std::atomic<bool> m_running{false};
};

// The clock's timer table.
namespace timertable {
// Number of registered timers.
size_t size();
bool contains(const CTimerBase* timer);
CMutex& lock();
}  // namespace timertable

}  // namespace ac
