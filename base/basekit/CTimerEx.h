#pragma once
// Periodic timer that only signals an event; the listener runs on the thread
// that calls processTimer.
#include <atomic>
#include <cstdint>
#include <memory>

#include "basekit/BasekitApi.h"

namespace Os {
class CEvent;
class CTimerQueue;
}  // namespace Os

namespace Co {

class BASEKIT_API ITimerListener {
 public:
  virtual ~ITimerListener() = default;
  virtual void onTimer() = 0;
};

class BASEKIT_API CTimerEx {
 public:
  CTimerEx();
  ~CTimerEx();
  CTimerEx(const CTimerEx&) = delete;
  CTimerEx& operator=(const CTimerEx&) = delete;

  // Not owned; null disables the callback.
  void setListener(ITimerListener* listener);
  // (Re)starts the timer with a fresh event; the event is signalled once per period.
  void setTimer(uint32_t periodMs);
  void killTimer();
  // Waits up to 10 ms for a tick or a posted wake. Calls onTimer only for a tick.
  // Returns at once when no timer is set.
  void processTimer();
  // Makes a waiting (or the next) processTimer return early without a tick, as
  // input arriving in the thread's queue does. Callable from any thread.
  void postWake();

  bool isRunning() const { return mTimerId != 0; }

 private:
  ITimerListener* mListener;
  std::unique_ptr<Os::CEvent> mEvent;  // auto reset; set by ticks and posted wakes
  uint32_t mTimerId;                   // 0 while no timer runs
  bool mArmed;                         // set between setTimer and killTimer
  std::atomic<bool> mTicked;           // a period elapsed since the last onTimer
  std::atomic<bool> mWoken;            // a wake was posted
  std::unique_ptr<Os::CTimerQueue> mQueue;
};

}  // namespace Co
