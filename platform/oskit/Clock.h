#pragma once
// Millisecond tick count in place of GetTickCount.
#include <cstdint>

#include "oskit/OskitApi.h"

namespace Os {

// Milliseconds of CLOCK_MONOTONIC, wrapping at 2^32 like GetTickCount.
OSKIT_API uint32_t tickCount();

// Tests may replace the tick source; nullptr restores CLOCK_MONOTONIC.
using TickSource = uint32_t (*)();
OSKIT_API void setTickSource(TickSource source);

}  // namespace Os
