/*
 * Answers with wall-clock seconds from a replaceable function held in one atomic pointer, or
 * std::time while null.
 */
#include "wiretalk/transport/WallClock.h"

#include <atomic>
#include <ctime>

namespace ac {
namespace {
std::atomic<WallClockFn> g_clock{nullptr};
}

int64_t WallSeconds() {
  if (WallClockFn fn = g_clock.load()) return fn();
  return int64_t(std::time(nullptr));
}

void SetWallClock(WallClockFn clock) { g_clock.store(clock); }

}  // namespace ac
