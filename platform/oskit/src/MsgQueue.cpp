/*
 * Passes messages between threads in the order they were posted, and keeps an eventfd readable
 * while any are waiting, so that a poll loop can wait on it too. The queue and the eventfd counter
 * change together under one mutex. Posting adds at the back and wakes one waiter; taking goes
 * through takeFront.
 */
#include "oskit/MsgQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "oskit/Trace.h"

namespace Os {

CMsgQueue::CMsgQueue() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) trace("CMsgQueue: eventfd failed: %s\n", std::strerror(errno));
}

CMsgQueue::~CMsgQueue() {
  if (fd_ >= 0) close(fd_);
}

void CMsgQueue::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Msg{message, wParam, lParam});
    // The counter is non-zero exactly while the queue is not empty.
    if (queue_.size() == 1 && fd_ >= 0) {
      const uint64_t one = 1;
      ssize_t n = write(fd_, &one, sizeof one);
      (void)n;
    }
  }
  cv_.notify_one();
}

// The caller holds mutex_ and has seen that the queue is not empty. Reading the eventfd sets its
// counter back to 0.
void CMsgQueue::takeFront(Msg& out) {
  out = queue_.front();
  queue_.pop_front();
  if (queue_.empty() && fd_ >= 0) {
    uint64_t value = 0;
    ssize_t n = read(fd_, &value, sizeof value);
    (void)n;
  }
}

bool CMsgQueue::get(Msg& out, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return !queue_.empty(); };
  // wait_for tests the predicate before it sleeps, so a timeout of 0 just polls.
  if (timeoutMs == kInfinite)
    cv_.wait(lock, ready);
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
    return false;
  takeFront(out);
  return true;
}

bool CMsgQueue::peek(Msg& out, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  if (remove)
    takeFront(out);
  else
    out = queue_.front();
  return true;
}

bool CMsgQueue::waitForMessage(uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return !queue_.empty(); };
  if (timeoutMs == kInfinite) {
    cv_.wait(lock, ready);
    return true;
  }
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

size_t CMsgQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace Os
