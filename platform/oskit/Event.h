#pragma once
// Events as the Windows event objects: manual or auto reset, waits with a time-out.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "oskit/OskitApi.h"

namespace Os {

constexpr uint32_t kInfinite = 0xFFFFFFFF;

class OSKIT_API CEvent {
 public:
  explicit CEvent(bool manualReset = false, bool initiallySet = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Manual reset: releases every waiter until reset. Auto reset: releases exactly
  // one waiter (or the next one to come) and clears itself.
  void set();
  void reset();
  // True when the event was signalled, false on time-out.
  bool wait(uint32_t timeoutMs = kInfinite);
  bool isManualReset() const { return manual_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manual_;
  bool set_;
};

}  // namespace Os
