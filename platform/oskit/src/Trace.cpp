/*
 * Writes printf-style text to stderr while a process-wide flag is on; the flag starts on only when
 * VELA_TRACE is exactly "1", and setTraceEnabled can change it from any thread.
 */
#include "oskit/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Os {
namespace {

bool fromEnvironment() {
  const char* v = std::getenv("VELA_TRACE");
  return v && std::strcmp(v, "1") == 0;
}

std::atomic<bool>& enabledFlag() {
  static std::atomic<bool> flag{fromEnvironment()};
  return flag;
}

}  // namespace

void setTraceEnabled(bool on) { enabledFlag().store(on); }

bool traceEnabled() { return enabledFlag().load(); }

void trace(const char* fmt, ...) {
  if (!fmt || !traceEnabled()) return;
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  // Text beyond 2047 bytes is cut off.
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // One write per line so lines of different threads do not interleave.
  std::fputs(buf, stderr);
  std::fflush(stderr);
}

}  // namespace Os
