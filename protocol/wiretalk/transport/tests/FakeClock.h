#pragma once
// A wall clock the test moves by hand.
#include <cstdint>

#include "wiretalk/transport/WallClock.h"

namespace testclock {

inline int64_t& Now() {
  static int64_t now = 1700000000;
  return now;
}

inline int64_t Read() { return Now(); }

struct Scope {
  explicit Scope(int64_t start) {
    Now() = start;
    ac::SetWallClock(&Read);
  }
  ~Scope() { ac::SetWallClock(nullptr); }
};

}  // namespace testclock
