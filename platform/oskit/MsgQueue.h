#pragma once
// Thread message queue in place of PostThreadMessage / GetMessage / PeekMessage.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "oskit/Event.h"
#include "oskit/OskitApi.h"

namespace Os {

struct Msg {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

class OSKIT_API CMsgQueue {
 public:
  CMsgQueue();
  ~CMsgQueue();
  CMsgQueue(const CMsgQueue&) = delete;
  CMsgQueue& operator=(const CMsgQueue&) = delete;

  // Any thread may post; messages come out in the order they were posted.
  void post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Takes the oldest message, waiting up to timeoutMs; false on time-out.
  bool get(Msg& out, uint32_t timeoutMs = kInfinite);
  // Looks at the oldest message without waiting, removing it when `remove` is set.
  bool peek(Msg& out, bool remove);
  // Waits up to timeoutMs until a message is waiting, without taking it.
  bool waitForMessage(uint32_t timeoutMs) const;
  size_t size() const;
  // An eventfd that polls readable while messages wait (and only then).
  int fd() const { return fd_; }

 private:
  void takeFront(Msg& out);

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::deque<Msg> queue_;
  int fd_;
};

}  // namespace Os
