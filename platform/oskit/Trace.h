#pragma once
// Debug trace sink in place of OutputDebugString: silent unless switched on,
// by the environment variable VELA_TRACE=1 or by setTraceEnabled(true). Writes to stderr.
#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
OSKIT_API void setTraceEnabled(bool on);
OSKIT_API bool traceEnabled();

}  // namespace Os
