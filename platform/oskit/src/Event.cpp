/*
 * Implements a waitable event as a flag under a mutex, so a set() made before wait() is not lost.
 */
#include "oskit/Event.h"

#include <chrono>

namespace Os {

CEvent::CEvent(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void CEvent::set() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = true;
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void CEvent::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool CEvent::wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return set_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  // Cleared under the same lock, so one set() lets a single waiter through.
  if (!manual_) set_ = false;
  return true;
}

}  // namespace Os
