/*
 * Gives a millisecond count from the monotonic clock, or from a source set in its place; the
 * 32-bit value wraps after about 49.7 days.
 */
#include "oskit/Clock.h"

#include <time.h>

#include <atomic>

namespace Os {
namespace {
std::atomic<TickSource> g_source{nullptr};
}

uint32_t tickCount() {
  if (TickSource s = g_source.load(std::memory_order_acquire)) return s();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void setTickSource(TickSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace Os
