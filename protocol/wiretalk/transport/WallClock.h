#pragma once
// Wall-clock seconds for timers and the pending-reply sweep; tests inject their own.
#include <cstdint>

#include "wiretalk/WiretalkApi.h"

namespace ac {

using WallClockFn = int64_t (*)();

WIRETALK_API int64_t WallSeconds();
// nullptr restores the system clock.
WIRETALK_API void SetWallClock(WallClockFn clock);

}  // namespace ac
