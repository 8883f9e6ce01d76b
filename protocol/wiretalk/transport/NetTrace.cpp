/*
 * Formats a trace line into 512 bytes, cutting longer text, and forwards it when tracing is on.
 */
#include "wiretalk/transport/NetTrace.h"

#include <cstdarg>
#include <cstdio>

#include "oskit/Trace.h"

namespace ac {

void NetTrace(const char* fmt, ...) {
  if (!Os::traceEnabled()) return;
  char line[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  Os::trace("wiretalk: %s", line);
}

}  // namespace ac
