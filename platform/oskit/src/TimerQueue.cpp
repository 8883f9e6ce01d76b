/*
 * Runs callbacks at set times on one worker thread. timers_ finds a timer by id and schedule_
 * orders the same timers by due time; both are changed under mutex_ and must stay in step. run
 * takes the earliest entry, reschedules or drops it, and calls the callback with the mutex free,
 * so callbacks may add and cancel timers. Called from another thread, cancel returns only after a
 * running callback of that id has ended.
 */
#include "oskit/TimerQueue.h"

#include <exception>

#include "oskit/Trace.h"

namespace Os {

CTimerQueue::CTimerQueue() : CTimerQueue(NowFn()) {}

CTimerQueue::CTimerQueue(NowFn now) : now_(std::move(now)) {
  thread_ = std::thread([this] { run(); });
}

CTimerQueue::~CTimerQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, or the worker could test it, miss the notification and go to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

CTimerQueue::TimePoint CTimerQueue::now() const { return now_ ? now_() : std::chrono::steady_clock::now(); }

uint32_t CTimerQueue::addPeriodic(uint32_t periodMs, Callback cb) {
  // run takes a period of zero for a one-shot.
  if (periodMs == 0) return 0;
  return add(periodMs, true, std::move(cb));
}

uint32_t CTimerQueue::addOneShot(uint32_t delayMs, Callback cb) { return add(delayMs, false, std::move(cb)); }

uint32_t CTimerQueue::add(uint32_t ms, bool periodic, Callback cb) {
  if (!cb) return 0;
  const auto span = std::chrono::milliseconds(ms);
  const TimePoint due = now() + span;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_) return 0;
  uint32_t id = nextId_;
  while (id == 0 || timers_.count(id)) ++id;  // skip 0 and ids still in use after a wrap
  nextId_ = id + 1;
  timers_[id] = Timer{std::make_shared<Callback>(std::move(cb)), periodic ? span : std::chrono::milliseconds(0), due};
  schedule_.emplace(due, id);
  wake_.notify_all();
  return id;
}

void CTimerQueue::cancel(uint32_t id) {
  if (id == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = timers_.find(id);
  if (it != timers_.end()) {
    schedule_.erase({it->second.due, id});
    timers_.erase(it);
  }
  // A callback that cancels its own timer would wait for itself below.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  idle_.wait(lock, [&] { return running_ != id; });
}

void CTimerQueue::poke() {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

size_t CTimerQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.size();
}

void CTimerQueue::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (schedule_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const auto [due, id] = *schedule_.begin();
    // Called with the mutex held, so an injected clock must not call back into the queue.
    const TimePoint t = now();
    if (t < due) {
      // Waits in real time for the remaining span; an injected clock is re-read on poke().
      wake_.wait_for(lock, due - t);
      continue;
    }
    schedule_.erase(schedule_.begin());
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;
    // The extra reference keeps the callback alive if it is cancelled while it runs.
    std::shared_ptr<Callback> cb = it->second.cb;
    if (it->second.period.count() > 0) {
      // Next period after the one just due; periods missed during a stall collapse into one.
      TimePoint next = due + it->second.period;
      // With due 100, period 10 and t 135, next is 135 + 10 - 5 = 140, so the timer keeps its
      // beat.
      if (next <= t) next = t + it->second.period - ((t - due) % it->second.period);
      it->second.due = next;
      schedule_.emplace(next, id);
    } else {
      timers_.erase(it);
    }
    running_ = id;
    lock.unlock();
    try {
      (*cb)();
    } catch (const std::exception& e) {
      trace("timer %u: callback threw: %s\n", id, e.what());
    } catch (...) {
      trace("timer %u: callback threw\n", id);
    }
    // Released before running_ is cleared, so what a cancelled callback captured is gone by the
    // time cancel returns to another thread.
    cb.reset();
    lock.lock();
    running_ = 0;
    idle_.notify_all();
  }
}

}  // namespace Os
