#pragma once
// Periodic and one-shot callbacks on a timer thread, in place of multimedia timers.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "oskit/OskitApi.h"

namespace Os {

class OSKIT_API CTimerQueue {
 public:
  using Callback = std::function<void()>;
  using TimePoint = std::chrono::steady_clock::time_point;
  // Source of "now"; tests pass a clock they move by hand and call poke() after each move.
  using NowFn = std::function<TimePoint()>;

  CTimerQueue();
  explicit CTimerQueue(NowFn now);
  // Stops the thread; callbacks still pending never run. Must not be called from a callback.
  ~CTimerQueue();
  CTimerQueue(const CTimerQueue&) = delete;
  CTimerQueue& operator=(const CTimerQueue&) = delete;

  // Both return the timer's id, or 0 when refused (no callback, period 0).
  uint32_t addPeriodic(uint32_t periodMs, Callback cb);
  uint32_t addOneShot(uint32_t delayMs, Callback cb);
  // Removes the timer. When its callback is running on the timer thread, waits until it
  // has returned, unless called from inside a callback. Unknown ids are ignored.
  void cancel(uint32_t id);
  // Makes the timer thread look at the clock again.
  void poke();
  // Number of timers still scheduled.
  size_t size() const;

 private:
  struct Timer {
    std::shared_ptr<Callback> cb;
    std::chrono::milliseconds period;  // zero for one-shot timers
    TimePoint due;
  };

  uint32_t add(uint32_t ms, bool periodic, Callback cb);
  void run();
  TimePoint now() const;

  NowFn now_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<uint32_t, Timer> timers_;
  std::set<std::pair<TimePoint, uint32_t>> schedule_;
  uint32_t nextId_ = 1;
  uint32_t running_ = 0;  // id of the callback being run, 0 when none
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace Os
